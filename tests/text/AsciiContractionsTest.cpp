// The key tables of ASCII texts rest on knowing whether the collation joins
// ASCII characters; that is read from the tailoring alone, on the premise
// that the root collation joins none.
#include <gtest/gtest.h>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>
#include <string>

#include "text/AsciiContractions.h"

namespace quenby {
namespace {

using TCollator = std::unique_ptr<UCollator, decltype(&ucol_close)>;

TCollator Open(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  TCollator collator(ucol_open(locale, &status), ucol_close);
  EXPECT_TRUE(U_SUCCESS(status)) << locale;
  return collator;
}

TCollator FromRules(std::u16string_view rules) {
  UErrorCode status = U_ZERO_ERROR;
  TCollator collator(ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()), UCOL_DEFAULT,
                                    UCOL_DEFAULT, nullptr, &status),
                     ucol_close);
  EXPECT_TRUE(U_SUCCESS(status));
  return collator;
}

// Every contraction and prefix of the root collation, listed the slow way.
TEST(AsciiContractions, TheRootCollationJoinsNoAsciiCharacters) {
  const TCollator root = Open("");
  const std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), uset_close);
  UErrorCode status = U_ZERO_ERROR;
  ucol_getContractionsAndExpansions(root.get(), contractions.get(), nullptr, true, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  ASSERT_GT(uset_getItemCount(contractions.get()), 0);  // the listing works
  std::u16string item(64, u'\0');
  for (int32_t i = 0; i < uset_getItemCount(contractions.get()); ++i) {
    UChar32 start = 0, end = 0;
    status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(contractions.get(), i, &start, &end, item.data(),
                                        static_cast<int32_t>(item.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_FALSE(length > 0 && std::all_of(item.begin(), item.begin() + length,
                                           [](char16_t c) { return c < 128; }))
        << "item " << i;
  }
  EXPECT_FALSE(JoinsAsciiCharacters(root.get()));
}

TEST(AsciiContractions, TailoringsThatJoinAsciiCharactersAreFound) {
  EXPECT_FALSE(JoinsAsciiCharacters(Open("en_US").get()));
  EXPECT_FALSE(JoinsAsciiCharacters(Open("de").get()));  // tailors no contraction
  EXPECT_TRUE(JoinsAsciiCharacters(Open("cs").get()));   // "ch"
  EXPECT_TRUE(JoinsAsciiCharacters(Open("da").get()));   // "aa"
  EXPECT_TRUE(JoinsAsciiCharacters(Open("hu").get()));   // "dzs", "cs", ...
  EXPECT_TRUE(JoinsAsciiCharacters(Open("es@collation=traditional").get()));  // "ch", "ll"
  // Three letters whose first two are no contraction: a test of pairs
  // alone would not find it.
  EXPECT_TRUE(JoinsAsciiCharacters(FromRules(u"&z < xyz").get()));
  // A tailored single letter or a contraction with a letter beyond ASCII
  // joins no ASCII characters.
  EXPECT_FALSE(JoinsAsciiCharacters(FromRules(u"&z < a").get()));
  EXPECT_FALSE(JoinsAsciiCharacters(FromRules(u"&z < l\u00b7").get()));
}

}  // namespace
}  // namespace quenby
