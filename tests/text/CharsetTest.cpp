// Charset registry, conversions and the editor's charset list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unicode/ucnv.h>

#include "TestNames.h"
#include "platform/LegacyCodePage.h"
#include "text/CharsetConvert.h"
#include "text/IcuConverters.h"

namespace quenby {
namespace {

// Every test here runs with windows-1252 as the legacy code page, and the page is reset to empty
// afterwards, so the fallback decodings stay stable and no other suite sees the setting.
class CharsetTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLegacyCodePage("windows-1252"); }
  void TearDown() override { SetLegacyCodePage({}); }
};

// One label lookup: Label must land in the same group as SameGroupAs.
struct TLabelCase {
  const char* Name;
  const char* Label;
  const char* SameGroupAs;  // nullptr: the label must not be in the registry
};

class CharsetLabelTest : public CharsetTest, public ::testing::WithParamInterface<TLabelCase> {};

TEST_P(CharsetLabelTest, FindsTheGroup) {
  const TLabelCase& row = GetParam();
  // A label the registry does not know gives 0, which is what the nullptr rows check.
  const TCharsetNumber number = CharsetNumberOfLabel(row.Label);
  if (!row.SameGroupAs) {
    EXPECT_EQ(number, 0);
    return;
  }
  ASSERT_NE(number, 0);
  // Groups are compared through CanonicalCharset, so the label and the named charset only need to
  // share a group.
  EXPECT_EQ(CanonicalCharset(number), CanonicalCharset(CharsetNumber(row.SameGroupAs)));
}

// The rows cover an x- prefix, upper case, cs aliases, latin and L names, a missing dash, and the
// cp, win and x-cp forms. A bare x- and an unknown name must not be found.
INSTANTIATE_TEST_SUITE_P(Labels, CharsetLabelTest,
                         ::testing::Values(TLabelCase{"XPrefix", "x-koi8-r", "KOI8-R"},
                                           TLabelCase{"UpperCase", "KOI8-R", "koi8-r"},
                                           TLabelCase{"CsAlias", "csKOI8R", "KOI8-R"},
                                           TLabelCase{"Latin6", "latin6", "ISO-8859-10"},
                                           TLabelCase{"L6", "L6", "ISO-8859-10"},
                                           TLabelCase{"Utf8NoDash", "utf8", "UTF-8"},
                                           TLabelCase{"Cp1251", "CP1251", "windows-1251"},
                                           TLabelCase{"Win1251", "win-1251", "windows-1251"},
                                           TLabelCase{"XCp1251", "x-cp1251", "windows-1251"},
                                           TLabelCase{"Koi8r", "koi8r", "KOI8-R"},
                                           TLabelCase{"Cp866", "cp866", "IBM866"},
                                           TLabelCase{"BareXPrefix", "x-", nullptr},
                                           TLabelCase{"Unknown", "x-unknown-charset", nullptr}),
                         test::ByName());

TEST_F(CharsetTest, NormalizeKeepsAShortXPrefix) {
  // The x- prefix is dropped and the name lower-cased. A bare x- stays as it is, since dropping
  // the prefix would leave nothing.
  EXPECT_EQ(NormalizeCharsetName("X-KOI8-R"), "koi8-r");
  EXPECT_EQ(NormalizeCharsetName("x-"), "x-");
  EXPECT_EQ(NormalizeCharsetName("UTF-8"), "utf-8");
}

struct TDecodeCase {
  const char* Name;
  std::string Bytes;
  const char* Charset;
  std::u16string Expected;
};

class CharsetDecodeTest : public CharsetTest, public ::testing::WithParamInterface<TDecodeCase> {};

TEST_P(CharsetDecodeTest, Decodes) {
  const TDecodeCase& row = GetParam();
  // The charset is given as a label here, so each row also goes through the label lookup.
  EXPECT_EQ(MesgTextToWide(row.Bytes, row.Charset), row.Expected);
}

// The rows cover registered charsets by alias, charsets outside the list that ICU still decodes,
// and the legacy fallback for Latin-1, unknown and empty labels. They also cover malformed input
// replaced by U+FFFD, a character beyond the BMP as a surrogate pair, embedded NULs, stateful
// ISO-2022-JP and an unassigned byte.
INSTANTIATE_TEST_SUITE_P(
    Decoding, CharsetDecodeTest,
    ::testing::Values(TDecodeCase{"Latin6ByAlias", "\xA1\xFF", "l6", u"\u0104\u0138"},
                      TDecodeCase{"Iso8859_15Euro", "\xA4", "ISO-8859-15", u"\u20AC"},
                      // KOI8-U keeps its Ukrainian letters (A4 is є, not a box line).
                      TDecodeCase{"Koi8uUkrainian", "\xA4\xA6", "KOI8-U", u"\u0454\u0456"},
                      TDecodeCase{"Koi8r", "\xF0\xD2\xC9", "x-koi8-r", u"\u041F\u0440\u0438"},
                      // US-ASCII and ISO-8859-1 take the legacy page (windows-1252 here).
                      TDecodeCase{"Latin1IsLegacy", "\x80", "iso-8859-1", u"\u20AC"},
                      TDecodeCase{"UnknownIsLegacy", "\x80", "no-such-charset", u"\u20AC"},
                      TDecodeCase{"NoLabelIsLegacy", "\x80", "", u"\u20AC"},
                      // Known to ICU though not listed: decoded by ICU, not the legacy page.
                      TDecodeCase{"Gb2312ViaIcu", "\xB0\xA1", "GB2312", u"\u554A"},
                      TDecodeCase{"MalformedUtf8Replaced",
                                  "a\xFF"
                                  "b",
                                  "utf-8", u"a\uFFFDb"},
                      TDecodeCase{"Utf8BeyondBmp", "\xF0\x9F\x98\x80", "UTF-8", u"\U0001F600"},
                      // A NUL ends nothing: the whole text is decoded.
                      TDecodeCase{"NulInMiddle", std::string("ab\0cd", 5), "windows-1251",
                                  std::u16string(u"ab\0cd", 5)},
                      TDecodeCase{"ShiftJis", "\x82\xA0", "Shift_JIS", u"\u3042"},
                      TDecodeCase{"KsC5601IsCp949", "\xB0\xA1", "ks_c_5601-1987", u"\uAC00"},
                      TDecodeCase{"Iso2022Jp", "\x1B$B$\"\x1B(B", "ISO-2022-JP", u"\u3042"},
                      // Unassigned in ISO-8859-3.
                      TDecodeCase{"UnassignedIsQuestionMark", "a\xA5", "ISO-8859-3", u"a?"}),
    test::ByName());

struct TEncodeCase {
  const char* Name;
  std::u16string Text;
  const char* Charset;
  std::string Expected;
};

class CharsetEncodeTest : public CharsetTest, public ::testing::WithParamInterface<TEncodeCase> {};

TEST_P(CharsetEncodeTest, Encodes) {
  const TEncodeCase& row = GetParam();
  // A character the charset cannot hold comes out as ?; the charset is passed by number, looked up
  // from its label first.
  EXPECT_EQ(WideToCharset(row.Text, CharsetNumber(row.Charset)), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Encoding, CharsetEncodeTest,
    ::testing::Values(TEncodeCase{"EuroToLatin2", u"\u20AC", "ISO-8859-2", "?"},
                      TEncodeCase{"EuroToLatin9", u"\u20AC", "ISO-8859-15", "\xA4"},
                      TEncodeCase{"CyrillicToCp1252", u"\u0436", "windows-1252", "?"},
                      TEncodeCase{"UkrainianToKoi8u", u"\u0454", "KOI8-U", "\xA4"},
                      TEncodeCase{"KanaToShiftJis", u"\u3042x", "csShiftJIS", "\x82\xA0x"},
                      TEncodeCase{"KanaToLatin1Legacy", u"\u3042", "ISO-8859-1", "?"}),
    test::ByName());

TEST_F(CharsetTest, OneTextInFourEncodingsDecodesAlike) {
  const std::filesystem::path folder = std::filesystem::path(QUENBY_CORPUS) / "cyrillic";
  // The corpus is optional: the test is skipped rather than failed when its folder is missing.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "corpus not present: " << folder;
  const auto read = [&](const char* name) {
    std::ifstream file(folder / name, std::ios::binary);
    // Reads the whole file as bytes.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  const std::u16string expected = MesgTextToWide(read("cyrillic.utf-8.txt"), "utf-8");
  // This guards against an empty or failed read that would make all the comparisons trivially
  // equal.
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(MesgTextToWide(read("cyrillic.koi8-r.txt"), "koi8-r"), expected);
  EXPECT_EQ(MesgTextToWide(read("cyrillic.cp1251.txt"), "windows-1251"), expected);
  EXPECT_EQ(MesgTextToWide(read("cyrillic.iso-8859-5.txt"), "ISO-8859-5"), expected);
  // And back: every character of the text exists in each of the charsets.
  EXPECT_EQ(WideToCharset(expected, CharsetNumber("KOI8-R")), read("cyrillic.koi8-r.txt"));
}

TEST_F(CharsetTest, CharsetListHasTheEditorsEntries) {
  const auto& list = CharsetList();
  // The editor's list is fixed: 37 entries from US-ASCII to csEUCKR, each with a registered
  // number.
  ASSERT_EQ(list.size(), 37u);
  EXPECT_EQ(list.front().Name, "US-ASCII");
  EXPECT_EQ(list[23].Name, "KOI8-R");
  EXPECT_EQ(list.back().Name, "csEUCKR");
  for (const auto& entry : list) EXPECT_NE(entry.Number, 0) << entry.Name;
  EXPECT_EQ(CharsetListIndex(CharsetNumber("KOI8-R")), 23);
  // An alias finds the listed entry of its group. GB2312 decodes through ICU yet is not listed,
  // and number 0 is never found.
  EXPECT_EQ(CharsetListIndex(CharsetNumber("csKOI8R")), 23);
  EXPECT_EQ(CharsetListIndex(CharsetNumber("Shift_JIS")), 27);
  EXPECT_EQ(CharsetListIndex(CharsetNumber("GB2312")), -1);
  EXPECT_EQ(CharsetListIndex(0), -1);
}

struct TLocaleCase {
  const char* Name;
  const char* Locale;
  const char* Charset;
};

class DefaultCharsetTest : public ::testing::TestWithParam<TLocaleCase> {};

TEST_P(DefaultCharsetTest, FollowsTheLanguage) {
  // Each locale maps to the charset of its row; English and the C locale both get ISO-8859-1.
  EXPECT_EQ(DefaultMesgCharset(GetParam().Locale), CharsetNumber(GetParam().Charset));
}

INSTANTIATE_TEST_SUITE_P(Locales, DefaultCharsetTest,
                         ::testing::Values(TLocaleCase{"Russian", "ru_RU.UTF-8", "KOI8-R"},
                                           TLocaleCase{"Ukrainian", "uk_UA", "windows-1251"},
                                           TLocaleCase{"Japanese", "ja_JP.eucJP", "ISO-2022-JP"},
                                           TLocaleCase{"ChineseSimplified", "zh_CN.UTF-8",
                                                       "GB2312"},
                                           TLocaleCase{"ChineseTraditional", "zh_TW", "Big5"},
                                           TLocaleCase{"Greek", "el_GR", "ISO-8859-7"},
                                           TLocaleCase{"Korean", "ko_KR", "csEUCKR"},
                                           TLocaleCase{"English", "en_US.UTF-8", "ISO-8859-1"},
                                           TLocaleCase{"PosixC", "C", "ISO-8859-1"}),
                         test::ByName());

// A legacy code page ICU cannot open leaves unknown charsets to Latin-1.
TEST_F(CharsetTest, NoLegacyConverterReadsBytesAsLatin1) {
  // A code page that ICU cannot open leaves no legacy converter.
  SetLegacyCodePage("x-no-such-code-page");
  // Each byte becomes the character of the same value, so E9 gives U+00E9.
  EXPECT_EQ(MesgTextToWide("caf\xE9", "x-invented"), u"caf\u00E9");
}

// Messages may name thousands of charsets (invented ones, or the many
// aliases of a few real ones): a thread keeps one converter per ICU
// converter and a bounded list of names, and every name still decodes.
TEST_F(CharsetTest, ManyCharsetNamesKeepTheThreadsConvertersBounded) {
  std::thread worker([] {  // a thread of its own starts with no converters
    // There are 3000 distinct invented names, each falling back to the legacy page and still
    // decoding plain ASCII.
    for (int i = 0; i < 3000; ++i)
      EXPECT_EQ(MesgTextToWide("abc", "x-invented-" + std::to_string(i)), u"abc");
    UErrorCode status = U_ZERO_ERROR;
    // Every ICU alias of ISO-8859-5 must decode the same two bytes to the same two letters.
    const std::uint16_t aliases = ucnv_countAliases("ISO-8859-5", &status);
    ASSERT_GT(aliases, 5);
    for (std::uint16_t i = 0; i < aliases; ++i) {
      status = U_ZERO_ERROR;
      const char* alias = ucnv_getAlias("ISO-8859-5", i, &status);
      ASSERT_TRUE(U_SUCCESS(status));
      EXPECT_EQ(MesgTextToWide("\xB0\xB1", alias), u"\u0410\u0411") << alias;
    }
    // After more than 3000 names, the thread's converter entries must stay within this fixed
    // bound.
    EXPECT_LE(icu_detail::ThreadConverterEntries(), 256u + 8u);
  });
  // The thread is joined before the test ends, so its expectations are reported within this test.
  worker.join();
}

}  // namespace
}  // namespace quenby
