// Collation keys: ASCII texts keyed without the collator must give the
// collator's own key, byte for byte, whatever the user's collation is, so
// that they order right among keys of other texts.
#include <gtest/gtest.h>

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/Collation.h"

namespace quenby {
namespace {

std::string IcuSortKey(const char* locale, std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(locale, &status),
                                                                   ucol_close);
  EXPECT_TRUE(U_SUCCESS(status)) << locale;
  std::string key(4096, '\0');
  const int32_t length =
      ucol_getSortKey(collator.get(), text.data(), static_cast<int32_t>(text.size()),
                      reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  key.resize(static_cast<std::size_t>(length - 1));  // without the terminating zero
  return key;
}

// Each locale stands for a kind of collation: the root one, one that
// reorders ASCII, contractions of ASCII letters, digits compared as
// numbers, punctuation ignored, capitals first.
TEST(CollationKeyTest, AsciiKeysAreTheCollatorsForEveryKindOfCollation) {
  const std::vector<std::u16string> texts = {
      u"",
      u"a",
      u"re: meeting notes",
      u"[12] re: re: budget 2024",
      u"Hello World",
      u"aa ch dz ll",
      u"10 vs 9 and 0100",
      u"tab\there, line\nbreak",
      u"~`!@#$%^&*()_+-={}|[]\\:\";'<>?,./",
      u"\x01\x1f control\x7f",
      u"caf\u00e9 and ASCII",
      std::u16string(256, u'z'),
      std::u16string(300, u'q'),
  };
  const std::string old = uloc_getDefault();
  for (const char* locale : {"en_US", "en_US_POSIX", "da", "hu", "en@colNumeric=yes",
                             "en@colAlternate=shifted", "en@colCaseFirst=upper", "de"}) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(locale, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // A thread of its own: each thread opens its collator once, for the
    // default locale of that moment.
    std::vector<std::string> keys;
    std::thread([&] {
      for (const auto& text : texts) keys.push_back(CollationKey(text));
    }).join();
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(keys[i], IcuSortKey(locale, texts[i])) << locale << ", text " << i;
  }
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault(old.c_str(), &status);
}

// Heads stand for keys in sorts: two heads that differ must order as the
// keys do, two equal ones for equal first KeyBytes of the keys, under every
// kind of collation, and plain ASCII has them.
TEST(CollationKeyTest, HeadsOrderAsTheKeysAndStandForTheirBytes) {
  const std::vector<std::u16string> texts = {u"",
                                             u"a",
                                             u"a ",
                                             u"ab",
                                             u"b",
                                             u"A",
                                             u"meeting 10",
                                             u"meeting 9",
                                             u"meeting notes",
                                             u"meeting notes of today",
                                             u"meeting notes of tomorrow",
                                             u"Meeting notes of today",
                                             u"ch",
                                             u"cz",
                                             u"d",
                                             u"10",
                                             u"9",
                                             u"-dash",
                                             u"dash",
                                             u"\x01tab",
                                             u"~tilde",
                                             u"zz top",
                                             u"caf\u00e9",
                                             std::u16string(17, u'q') + u"a",
                                             std::u16string(17, u'q') + u"b"};
  const std::string old = uloc_getDefault();
  for (const char* locale : {"en_US", "en_US_POSIX", "da", "hu", "en@colNumeric=yes",
                             "en@colAlternate=shifted", "en@colCaseFirst=upper"}) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(locale, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::vector<std::string> keys;
    std::vector<std::optional<TCollationHead>> heads;
    std::thread([&] {
      for (const auto& text : texts) {
        keys.push_back(CollationKey(text));
        heads.push_back(CollationHead(text));
      }
    }).join();
    if (std::string_view(locale).starts_with("en_US")) {
      const auto head = [&](std::u16string_view text) {
        return heads[static_cast<std::size_t>(std::find(texts.begin(), texts.end(), text) -
                                              texts.begin())];
      };
      EXPECT_TRUE(head(u"a ")) << locale;
      EXPECT_FALSE(head(u"caf\u00e9")) << locale;  // not ASCII
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = 0; j < texts.size(); ++j) {
        if (!heads[i] || !heads[j]) continue;
        const auto& a = *heads[i];
        const auto& b = *heads[j];
        if (a.Ranks != b.Ranks) {
          EXPECT_EQ(a.Ranks < b.Ranks, keys[i] < keys[j])
              << locale << ", texts " << i << " and " << j;
          continue;
        }
        ASSERT_EQ(a.KeyBytes, b.KeyBytes) << locale << ", texts " << i << " and " << j;
        ASSERT_LE(a.KeyBytes, std::min(keys[i].size(), keys[j].size())) << locale;
        EXPECT_EQ(keys[i].substr(0, a.KeyBytes), keys[j].substr(0, b.KeyBytes))
            << locale << ", texts " << i << " and " << j;
      }
  }
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault(old.c_str(), &status);
}

}  // namespace
}  // namespace quenby
