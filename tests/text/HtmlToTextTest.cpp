// HTML bodies as plain lines: each row gives the markup and the lines
// expected, joined with "|".
#include <gtest/gtest.h>

#include <string>

#include "TestNames.h"
#include "text/CharsetConvert.h"
#include "text/HtmlToText.h"

namespace quenby {
namespace {

// Lines holds the expected output lines in UTF-8, joined with "|" so that one string compares the
// whole result.
struct THtmlCase {
  const char* Name;
  std::string Html;  // UTF-8
  std::string Lines;
};

std::string Convert(const std::string& html) {
  std::string out;
  const std::vector<std::u16string> lines = HtmlToTextLines(Utf8ToWide(html));
  // "|" is put only between lines, so an empty result and a single empty line both give "", as the
  // NoText row expects.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "|" : "") + WideToUtf8(lines[i]);
  return out;
}

class HtmlToTextTest : public ::testing::TestWithParam<THtmlCase> {};

TEST_P(HtmlToTextTest, Lines) {
  EXPECT_EQ(Convert(GetParam().Html), GetParam().Lines);
}

// Other behaviour fixed by the rows: an unknown reference such as "&bogus;" stays as written,
// while "&amp" without a semicolon still decodes. A paragraph holding only &nbsp; gives three
// empty lines between a and b. An unclosed script or comment hides everything after it. Nested
// ordered items are indented two blanks and numbered from 1. Each blockquote level prefixes "> ",
// and table cells join with a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToTextTest,
    ::testing::Values(
        THtmlCase{"WhiteSpaceCollapses", "<p>  one\n  two\t\tthree  </p>", "one two three"},
        THtmlCase{"InlineTagsJoinWords", "<b>bo</b>ld <i>and</i>\n<a href='x>y'>link</a>.",
                  "bold and link."},
        THtmlCase{"ParagraphsAndHeadingsGetAnEmptyLine", "<h1>Title</h1><p>a</p><p>b</p>",
                  "Title||a||b"},
        THtmlCase{"DivsAndBreaksEndLines", "<div>a</div><div>b<br>c<br><br>d</div>", "a|b|c||d"},
        THtmlCase{"ParagraphOfNbspIsAnEmptyLine", "<p>a</p><p>&nbsp;</p><p>b</p>", "a||||b"},
        THtmlCase{
            "NamedAndNumericReferences",
            "&lt;a&gt; &amp; &quot;q&quot; &eacute;&#233;&#xE9; &#150; &#x1F600; &bogus; &amp",
            "<a> & \"q\" \xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80 &bogus; &"},
        THtmlCase{"BadNumericReferencesBecomeReplacement", "&#0;&#xD800;&#99999999999;",
                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        THtmlCase{"NbspIsKeptAsBlank", "a&nbsp;&nbsp;b", "a  b"},
        THtmlCase{"PreKeepsBlanksAndLines", "<p>x</p><pre>\n  a  b\n\n c\n</pre>y",
                  "x||  a  b|| c||y"},
        THtmlCase{"ScriptStyleTitleAndCommentsAreDropped",
                  "<html><head><title>T</title><style>p{}</style></head><body>"
                  "<script>if (a<b) x='</p>';</script><!-- c -->shown<!DOCTYPE x><?php ?></body>",
                  "shown"},
        THtmlCase{"UnclosedScriptHidesTheRest", "a<script>b", "a"},
        THtmlCase{"LiteralLessThan", "a < b <3 <", "a < b <3 <"},
        THtmlCase{"Lists", "<ul><li>one<li>two<ol><li>x</li><li>y</li></ol></ul>after",
                  "* one|* two|  1. x|  2. y||after"},
        THtmlCase{"BlockquoteLinesAreQuoted",
                  "<p>Hi</p><blockquote>q1<br>q2<blockquote>deep</blockquote></blockquote>me",
                  "Hi||> q1|> q2||> > deep||me"},
        THtmlCase{"TableCellsAndRows",
                  "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b|c"},
        THtmlCase{"UnterminatedMarkupIsDropped", "a<!-- never closed", "a"},
        THtmlCase{"NoText", "<p> </p><br>", ""}),
    test::ByName());

TEST(HtmlToTextLimitsTest, DeepNestingIsDrawnAtMostTenLevelsDeep) {
  std::string html;
  // 5000 blockquotes are opened and none is closed, with a single word after them.
  for (int i = 0; i < 5000; ++i) html += "<blockquote>";
  html += "x";
  const auto lines = HtmlToTextLines(Utf8ToWide(html));
  // ASSERT because lines[0] is read next. The nesting must not produce empty lines of its own.
  ASSERT_EQ(lines.size(), 1u);
  std::u16string expected;
  // Only ten "> " markers are expected in front of x, so drawn depth is capped at ten however deep
  // the markup goes.
  for (int i = 0; i < 10; ++i) expected += u"> ";
  EXPECT_EQ(lines[0], expected + u"x");
}

}  // namespace
}  // namespace quenby
