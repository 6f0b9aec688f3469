// Header lines, RFC 2047 text and address lists.
#include <gtest/gtest.h>

#include "TestNames.h"
#include "platform/LegacyCodePage.h"
#include "text/CharsetConvert.h"
#include "text/HeaderLines.h"
#include "text/MailAddress.h"
#include "text/Rfc2047.h"

namespace quenby {
namespace {

// One row of the header-text table. Raw is the header as received, and Expected is the UTF-16 text
// that DecodeHeaderText must return for it.
struct TTextCase {
  const char* Name;
  std::string Raw;
  const char* Charset;  // the message's; "" for none
  std::u16string Expected;
};

class HeaderTextTest : public ::testing::TestWithParam<TTextCase> {
 protected:
  // Every row runs with windows-1251 as the legacy page, because rows whose words carry no usable
  // charset expect that page's reading. TearDown empties it again so other suites start without
  // one.
  void SetUp() override { SetLegacyCodePage("windows-1251"); }
  void TearDown() override { SetLegacyCodePage({}); }
};

TEST_P(HeaderTextTest, Decodes) {
  const TTextCase& row = GetParam();
  // The row's charset label is turned into a number with CharsetNumberOfLabel. Rows that give no
  // label expect raw bytes to be read through the legacy page.
  EXPECT_EQ(DecodeHeaderText(row.Raw, CharsetNumberOfLabel(row.Charset)), row.Expected);
}

// Rows beyond plain decoding: in Latin1WordTakesLegacyPage an iso-8859-1 word is read through
// windows-1251 and so gives a Cyrillic letter, not an umlaut. In BrokenWordKept, words with a bad
// encoding letter or no closing "?=" pass through untouched. In UnknownWordCharsetLegacy an
// unknown charset also falls to the legacy page.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeaderTextTest,
    ::testing::Values(
        // Three charsets in one header, each word by its own.
        TTextCase{"ThreeCharsets",
                  "=?koi8-r?B?8NLJ18XU?= =?windows-1251?Q?=EC=E8=F0?= and =?ISO-8859-2?q?K=F6ln?=",
                  "", u"Приветмир and Köln"},
        // A character split over two words of one charset.
        TTextCase{"SplitUtf8Character", "=?UTF-8?B?0J8=?= =?UTF-8?B?0YA=?=", "", u"Пр"},
        TTextCase{"QUnderscoreAndFold", "=?utf-8?q?a_b?=\r\n =?utf-8?q?_c?=", "", u"a b c"},
        // ISO-8859-1 converts with the legacy page, like US-ASCII.
        TTextCase{"Latin1WordTakesLegacyPage", "=?iso-8859-1?q?K=F6ln?=", "", u"K\u0446ln"},
        TTextCase{"LanguageSuffix", "=?utf-8*en?q?hi?=", "", u"hi"},
        // Raw 8-bit bytes take the message's charset, or the legacy page.
        TTextCase{"RawKoi8WithCharset", "\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r", u"Привет"},
        TTextCase{"RawWin1251WithCharset", "\xCF\xF0\xE8\xE2\xE5\xF2", "windows-1251", u"Привет"},
        TTextCase{"RawWin1251NoCharsetLegacy", "\xCF\xF0\xE8\xE2\xE5\xF2", "", u"Привет"},
        // Without a charset, KOI8-R bytes read as the legacy page: mojibake
        // that the Russian guess later mends.
        TTextCase{"RawKoi8NoCharset", "\xF0\xD2\xC9", "", u"рТЙ"},
        TTextCase{"RawUtf8NoCharset", "\xD0\x9F\xD1\x80\xD0\xB8", "", u"При"},
        TTextCase{"Mixed8BitAndWord", "\xF0\xD2\xC9 =?utf-8?q?x?=", "koi8-r", u"При x"},
        TTextCase{"BrokenWordKept", "=?utf-8?x?y?= =?utf-8?q?unterminated", "",
                  u"=?utf-8?x?y?= =?utf-8?q?unterminated"},
        TTextCase{"UnknownWordCharsetLegacy", "=?x-nonsense?q?=CF?=", "", u"П"}),
    test::ByName());

// An unterminated "=?" is looked at within a bounded distance, so a long
// hostile header costs linear time.
TEST(HeaderTextLimitsTest, ManyUnterminatedWordsStayLinear) {
  std::string raw;
  // 200000 copies of an 8-byte unterminated word make 1,600,000 bytes, none of which opens a real
  // encoded word. A scan that searched to the end for each "=?" would be quadratic here.
  for (int i = 0; i < 200000; ++i) raw += "=?a?q?x ";
  // All bytes are ASCII, so the UTF-16 length can equal the byte count only if every byte came
  // through as itself.
  EXPECT_EQ(DecodeHeaderText(raw, CharsetNumber("UTF-8")).size(), raw.size());
}

TEST(HeaderPhraseTest, RemovesQuotesAndDecodesWordsInsideThem) {
  // DecodePhrase strips the outer quotes and undoes backslash escapes. It also decodes encoded
  // words found inside the quotes, with charset number 0.
  EXPECT_EQ(DecodePhrase("\"Doe, John\"", 0), u"Doe, John");
  EXPECT_EQ(DecodePhrase("\"=?utf-8?q?J=C3=BCrgen?=\"", 0), u"Jürgen");
  EXPECT_EQ(DecodePhrase("\"a \\\"b\\\"\"", 0), u"a \"b\"");
}

// Expected names stay as written in the header, quotes and encoded words included.
// ParseAddressList splits the list but does not decode the names.
struct TAddressCase {
  const char* Name;
  std::string Raw;
  std::vector<TMailAddress> Expected;
};

class AddressListTest : public ::testing::TestWithParam<TAddressCase> {};

TEST_P(AddressListTest, Splits) {
  // The list is split at commas outside quotes, groups and angle brackets, as the QuotedComma and
  // Group rows show.
  const auto list = ParseAddressList(GetParam().Raw);
  ASSERT_EQ(list.size(), GetParam().Expected.size());
  // Sizes are checked first with ASSERT so the loop never indexes past Expected. The streamed
  // index tells which entry differs.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].Name, GetParam().Expected[i].Name) << i;
    EXPECT_EQ(list[i].Address, GetParam().Expected[i].Address) << i;
  }
}

// Per the rows: a group name and its closing ";" vanish, and the members join the flat list; an
// empty group adds nothing; a source route before ":" is dropped from the address; a trailing
// comment becomes the name when there is no phrase; a folded line joins the name to its address; a
// bare name yields an empty Address.
INSTANTIATE_TEST_SUITE_P(
    Lists, AddressListTest,
    ::testing::Values(TAddressCase{"QuotedComma",
                                   "\"Doe, John\" <john@x.com>, mary@y.org",
                                   {{"\"Doe, John\"", "john@x.com"}, {"", "mary@y.org"}}},
                      TAddressCase{
                          "CommentName", "bob@z.net (Bob Smith)", {{"Bob Smith", "bob@z.net"}}},
                      TAddressCase{"Group",
                                   "team: a@x.com, B <b@x.com>;, c@y.com",
                                   {{"", "a@x.com"}, {"B", "b@x.com"}, {"", "c@y.com"}}},
                      TAddressCase{"EmptyGroup", "undisclosed-recipients:;", {}},
                      TAddressCase{"Route", "<@relay.net:user@host.com>", {{"", "user@host.com"}}},
                      TAddressCase{"FoldedEncodedName",
                                   "=?koi8-r?B?6dfBzg==?=\r\n <ivan@x.ru>",
                                   {{"=?koi8-r?B?6dfBzg==?=", "ivan@x.ru"}}},
                      TAddressCase{"QuotedNameWithoutAddress",
                                   "\"New User\", =?utf-8?Q?Ann?=",
                                   {{"\"New User\"", ""}, {"=?utf-8?Q?Ann?=", ""}}},
                      TAddressCase{"Empty", "", {}}),
    test::ByName());

TEST(HeaderLinesTest, SplitsUnfoldsAndFindsIgnoringCase) {
  THeaderLines lines;
  const std::string block =
      "From user@host Wed Feb 11 11:51:00 1998\n"
      "Subject : obsolete\r\n  folded\r\n"
      "X-A: 1\nx-a: 2\n\nbody";
  // Parse returns the offset where the body starts: block.size() - 4 is the index of "body", just
  // past the blank line. The envelope line is not counted, which leaves three lines.
  EXPECT_EQ(lines.Parse(block), block.size() - 4);
  ASSERT_EQ(lines.Count(), 3u);
  // Value unfolds by removing only the CR LF, so both blanks of the fold remain. The name "Subject
  // " with its trailing blank still matches "SUBJECT" ignoring case.
  EXPECT_EQ(lines.Value("SUBJECT"), "obsolete  folded");
  EXPECT_EQ(lines.RawValue("subject"), "obsolete\r\n  folded");
  // Set changes only the first line whose name matches, at index 1, and leaves the second x-a line
  // at 2.
  lines.Set("x-A", "3");
  EXPECT_EQ(lines[1].Value, "3");
  EXPECT_EQ(lines[2].Value, "2");
  // Remove drops every line of that name, so both X-A lines go and only Subject is left.
  lines.Remove("X-A");
  EXPECT_EQ(lines.Count(), 1u);
  // A value set from outside cannot smuggle in a header line of its own.
  lines.Set("X-B", "v\r\nBcc: spy@x.com");
  std::string out;
  lines.Write(out);
  EXPECT_EQ(out, "Subject: obsolete\r\n  folded\r\nX-B: vBcc: spy@x.com\r\n");
}

TEST(HeaderLinesTest, ALineThatIsNoHeaderStartsTheBody) {
  THeaderLines lines;
  const std::string text = "Subject: s\r\nThis is an invalid header\r\nA: b\r\n\r\nBody";
  // Parsing stops at the first line that is not a name and colon. The returned offset is that
  // line's start, so "A: b" after it belongs to the body.
  EXPECT_EQ(lines.Parse(text), text.find("This"));
  EXPECT_EQ(lines.Count(), 1u);
  // When the very first line is no header, the offset is 0 and the earlier lines are gone, so a
  // reparse starts empty.
  EXPECT_EQ(lines.Parse("No headers at all.\r\n"), 0u);
  EXPECT_TRUE(lines.Empty());
}

// The strings of one parse are refilled by the next, which must see none
// of the old lines.
TEST(HeaderLinesTest, ParsingAgainKeepsNothingOfTheLastBlock) {
  THeaderLines lines;
  lines.Parse(
      "Subject: a subject long enough to need memory of its own\r\n folded\r\nTo: x\r\n\r\n");
  // The copy is taken before the reparse and is checked at the end. It must keep its own long,
  // folded Subject whatever later parses do to the original.
  const THeaderLines copy = lines;
  lines.Parse("To: z\r\n\r\n");
  ASSERT_EQ(lines.Count(), 1u);
  EXPECT_EQ(lines[0].Name, "To");
  EXPECT_EQ(lines[0].Value, "z");
  // The third parse has more lines than the second and a fold. Writing it must give back exactly
  // the input without its blank line.
  lines.Parse("A: 1\r\n 2\r\nB: 3\r\nC: 4\r\n\r\n");
  std::string out;
  lines.Write(out);
  EXPECT_EQ(out, "A: 1\r\n 2\r\nB: 3\r\nC: 4\r\n");
  EXPECT_EQ(copy.RawValue("Subject"), "a subject long enough to need memory of its own\r\n folded");
  EXPECT_EQ(copy.Count(), 2u);
}

}  // namespace
}  // namespace quenby
