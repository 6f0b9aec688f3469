// The rich text reader on the shapes word processors and mail programs
// write, and on hostile input: each case gives the model as a golden text.
#include <gtest/gtest.h>

#include <string>

#include "TestNames.h"
#include "text/CharsetConvert.h"
#include "text/RtfReader.h"

namespace quenby {
namespace {

// One line per paragraph; a run with a format is written <attributes:text>.
std::string Describe(const TStyledText& text) {
  // Paragraphs are joined by '\n'. Attributes are always written in the order b, i, u, fs, and a
  // size of zero is not shown. The run's wide text is converted to UTF-8 so it can be compared
  // with the literals.
  std::string out;
  for (std::size_t p = 0; p < text.Paragraphs.size(); ++p) {
    if (p > 0) out += '\n';
    for (const TTextRun& run : text.Paragraphs[p].Runs) {
      std::string attributes;
      const auto add = [&attributes](const std::string& name) {
        attributes += (attributes.empty() ? "" : ",") + name;
      };
      if (run.Format.Bold) add("b");
      if (run.Format.Italic) add("i");
      if (run.Format.Underline) add("u");
      if (run.Format.HalfPoints) add("fs" + std::to_string(run.Format.HalfPoints));
      const std::string body = WideToUtf8(run.Text);
      out += attributes.empty() ? body : "<" + attributes + ":" + body + ">";
    }
  }
  return out;
}

// Name is what test::ByName turns into the name of each instance.
struct TRtfCase {
  const char* Name;
  std::string Input;
  std::string Expected;
};

class RtfReaderTest : public ::testing::TestWithParam<TRtfCase> {};

TEST_P(RtfReaderTest, ReadsTheDocument) {
  EXPECT_EQ(Describe(ReadRtf(GetParam().Input)), GetParam().Expected);
}

// Wraps inner in depth opening and depth closing braces, so that very deep nesting can be built
// without a large literal.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '{') + inner +
         std::string(static_cast<std::size_t>(depth), '}');
}

// In the expected texts, "\fs99999" and "\fs123456789012345" both come out as fs3276, and "\fs0"
// drops the size. Hidden "\v" text vanishes, but its "\par" still breaks the paragraph, and
// "\plain" shows text again. Text after the group that closes "\rtf1" is dropped. A truncated or
// never-closed document keeps what came before the cut.
INSTANTIATE_TEST_SUITE_P(
    Documents, RtfReaderTest,
    ::testing::Values(
        TRtfCase{"WordProcessor",
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
                 "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
                 "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                 "{\\*\\generator Writer 10.0.19041}\\viewkind4\\uc1 \r\n"
                 "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Hello \\b bold\\b0  and "
                 "\\i italic\\i0 , \\ul under\\ulnone , \\cf1\\fs32 big\\cf0\\fs22 .\\par\r\n"
                 "Line\\line same\\tab paragraph caf\\'e9\\par\r\n}\r\n",
                 "<fs22:Hello ><b,fs22:bold><fs22: and ><i,fs22:italic><fs22:, >"
                 "<u,fs22:under><fs22:, ><fs32:big><fs22:.>\n"
                 "<fs22:Line\u2028same\tparagraph café>"},
        TRtfCase{"MailPlainText",
                 "{\\rtf1\\ansi\\ansicpg1252\\fromtext \\fbidis \\deff0{\\fonttbl\n"
                 "{\\f0\\fswiss Arial;}\n{\\f1\\fmodern Courier New;}\n"
                 "{\\f2\\fnil\\fcharset2 Symbol;}\n{\\f3\\fmodern\\fcharset0 Courier New;}}\n"
                 "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
                 "\\uc1\\pard\\plain\\deftab360 \\f0\\fs20 Hello,\\par\n"
                 "\\par\nsee you \\'96 Ann\\par\n}",
                 "<fs20:Hello,>\n\n<fs20:see you – Ann>"},
        TRtfCase{"Cyrillic",
                 "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
                 "{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Arial;}Arial CYR;}}"
                 "\\viewkind4\\uc1\\pard\\f0\\fs20 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, "
                 "\\b\\'ec\\'e8\\'f0\\b0 !\\par}",
                 "<fs20:Привет, ><b,fs20:мир><fs20:!>"},
        TRtfCase{"FontCharsets",
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times;}"
                 "{\\f1\\fcharset204 Arial;}\\f2\\fcharset161 Greek;\\f3\\cpg932 Mincho;}"
                 "caf\\'e9 \\f1\\'e4\\'e0 \\f2\\'e1 \\f3\\'82\\'a0\\plain\\'e9}",
                 "café да α あé"},
        TRtfCase{"DoubleByteCodePage", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2!}", "あい!"},
        TRtfCase{"UnicodeFallbacks",
                 "{\\rtf1\\ansi\\uc1\\u1055?\\u1088?\\uc2 \\u1080\\'3f\\'3f\\uc0 \\u1082 "
                 "\\uc1\\u-10179?\\u-8704? {\\uc4\\u1044 x{y}}\\u1071\\b\\i z}",
                 "Прик😀 ДyЯ<i:z>"},
        TRtfCase{"Table",
                 "{\\rtf1\\ansi\\deff0\n"
                 "\\trowd\\trgaph108\\cellx1000\\cellx2000\\cellx3000\n"
                 "\\pard\\intbl Name\\cell Size\\cell\\cell\\row\n"
                 "\\trowd\\cellx1000\\cellx2000\\cellx3000\n"
                 "\\pard\\intbl a\\par b\\cell\\cell 12\\cell\\row\n"
                 "{\\trowd\\cellx1000\\pard\\intbl {\\b c\\nestcell d\\nestcell}"
                 "{\\*\\nesttableprops\\nestrow}e\\cell\\row}"
                 "\\pard After\\par}",
                 "Name\tSize\t\na b\t\t12\n<b:c\td>\te\nAfter"},
        TRtfCase{"SkippedDestinations",
                 "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}"
                 "{\\*\\unknown secret{\\b x}}{\\header H}{\\footerl F}"
                 "{\\pict\\pngblip 89504e47}{\\*\\shppict{\\pict\\wmetafile8 0100}}"
                 "{\\object\\objemb{\\*\\objdata 0102}{\\result R}}"
                 "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt link}} body}",
                 "link body"},
        TRtfCase{"Symbols",
                 "{\\rtf1 a\\~b\\emdash c\\{\\}\\\\ \\lquote q\\rquote\\_\\-d\\\ne\\x\\:f}",
                 "a\u00A0b—c{}\\ ‘q’\u2011d\ne"
                 "f"},
        TRtfCase{"GroupsRestoreFormat",
                 "{\\rtf1 {\\b a{\\i\\ul b}c}d\\b e\\plain f\\fs99999 g\\fs0 h\\ul0 i}",
                 "<b:a><b,i,u:b><b:c>d<b:e>f<fs3276:g>hi"},
        TRtfCase{"HiddenText",
                 "{\\rtf1 a{\\v secret\\'e9\\u1071?\\tab\\line}b\\v c\\par\\v0 d\\v\\plain e}",
                 "ab\nde"},
        TRtfCase{"BinarySkipped", "{\\rtf1 a{\\pict\\bin4 }{\\}b} c\\bin-5 x}", "a cx"},
        TRtfCase{"HugeBinary", "{\\rtf1 a\\bin999999999999 }}}}{{{\\par xyz", "a"},
        TRtfCase{"TruncatedInEscape", "{\\rtf1\\ansi \\b bold \\'e9\\'e", "<b:bold é>"},
        TRtfCase{"TruncatedInWord", "{\\rtf1 ab\\par c\\fs", "ab\nc"},
        TRtfCase{"EndsWithTheOutermostGroup", "{\\rtf1 a\\par\\par b\\par}} more}", "a\n\nb"},
        TRtfCase{"NestedBeyondTheLimit",
                 "{\\rtf1 " + Nested(100000, "\\b deep{\\*\\x}") + " after}", "<b:deep> after"},
        TRtfCase{"OverlongWordAndParameter",
                 "{\\rtf1 \\babcdefghijklmnopqrstuvwxyzabcdefgh x\\fs123456789012345 y}",
                 "x<fs3276:y>"}),
    test::ByName{});

TEST(RtfReaderWideTest, TakesDecodedCharactersAsTheyAre) {
  // The input is UTF-16, so "Жук" and "ü" pass through as they are. The "\'e0" escape is still
  // decoded with code page 1251.
  const TStyledText text = ReadRtf(std::u16string_view(u"{\\rtf1\\ansicpg1251 Жук \\'e0 ü}"));
  EXPECT_EQ(Describe(text), "Жук а ü");
}

TEST(RtfReaderWideTest, Utf8DocumentDecodesLiteralBytesAsUtf8) {
  EXPECT_EQ(Describe(ReadRtf("{\\urtf1\\ansi\\ansicpg1252 Жук \\'e9}")), "Жук é");
  // The same bytes under \rtf are the code page's.
  EXPECT_EQ(Describe(ReadRtf("{\\rtf1\\ansi\\ansicpg1251 \xc6\xf3\xea}")), "Жук");
}

struct THeaderCase {
  const char* Name;
  std::u16string_view Text;
  bool Rich;
};

class RtfHeaderTest : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(RtfHeaderTest, RecognisesTheHeader) {
  // The header is checked through both the UTF-16 and the UTF-8 overloads, so the two must agree
  // on every case.
  EXPECT_EQ(IsRtfText(GetParam().Text), GetParam().Rich);
  EXPECT_EQ(IsRtfText(WideToUtf8(GetParam().Text)), GetParam().Rich);
}

// From these cases, the header must start at the first character. It matches "{\" followed by
// "rtf" or "urtf" in any case. "{\rt" is too short to count.
INSTANTIATE_TEST_SUITE_P(Headers, RtfHeaderTest,
                         ::testing::Values(THeaderCase{"Rtf", u"{\\rtf1 x}", true},
                                           THeaderCase{"UpperCase", u"{\\RTF", true},
                                           THeaderCase{"Utf8", u"{\\urtf1", true},
                                           THeaderCase{"Utf8MixedCase", u"{\\uRtF", true},
                                           THeaderCase{"NoBackslash", u"{rtf1", false},
                                           THeaderCase{"Short", u"{\\rt", false},
                                           THeaderCase{"LeadingSpace", u" {\\rtf1", false},
                                           THeaderCase{"Empty", u"", false}),
                         test::ByName{});

}  // namespace
}  // namespace quenby
