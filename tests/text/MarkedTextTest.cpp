// The body as one marked text and its slices: positions match the edit's
// plain text, quote blocks are single italic runs, slices end after a
// line break and together cover the text exactly once.
#include <gtest/gtest.h>

#include "text/CharsetConvert.h"
#include "text/MarkedText.h"
#include "text/MesgDisplay.h"

namespace quenby {
namespace {

// Each run as its text, an italic one in stars: "a\n|*> b*".
std::string Describe(const TMarkedText& marked) {
  std::string out;
  for (const TMarkedRun& run : marked.Runs) {
    const std::string text = WideToUtf8(marked.Text.substr(run.Start, run.End - run.Start));
    out += (out.empty() ? "" : "|") + (run.Italic ? "*" + text + "*" : text);
  }
  return out;
}

struct TMarkCase {
  const char* Name;
  TBodyView View;
  std::string Expected;
};

class MarkBodyViewTest : public ::testing::TestWithParam<TMarkCase> {};

TEST_P(MarkBodyViewTest, Runs) {
  const TMarkedText marked = MarkBodyView(GetParam().View);
  EXPECT_EQ(Describe(marked), GetParam().Expected);
  // The runs cover the text, and the text is the lines joined.
  std::u16string joined;
  for (std::size_t i = 0; i < GetParam().View.Lines.size(); ++i)
    joined += (i ? u"\n" : u"") + GetParam().View.Lines[i];
  EXPECT_EQ(marked.Text, joined);
  std::size_t end = 0;
  for (const TMarkedRun& run : marked.Runs) {
    EXPECT_EQ(run.Start, end);
    end = run.End;
  }
  EXPECT_EQ(end, marked.Text.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkBodyViewTest,
    ::testing::Values(
        TMarkCase{"Empty", {}, ""}, TMarkCase{"PlainOnly", {{u"a", u"b"}, {false, false}}, "a\nb"},
        TMarkCase{"QuoteBetween", {{u"a", u"> b", u"c"}, {false, true, false}}, "a\n|*> b*|\nc"},
        TMarkCase{"QuoteBlockIsOneRun",
                  {{u"> a", u"", u"> b", u"c"}, {true, true, true, false}},
                  "*> a\n\n> b*|\nc"},
        TMarkCase{"QuoteFirstAndLast",
                  {{u"> a", u"b", u"> c"}, {true, false, true}},
                  "*> a*|\nb\n|*> c*"},
        TMarkCase{"EmptyQuoteLineAtTheStart", {{u"", u"b"}, {true, false}}, "\nb"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(TextSlices, SlicesEndAfterABreakAndCoverTheTextOnce) {
  TBodyView view;
  for (int i = 0; i < 40; ++i) {
    view.Lines.push_back((i % 3 ? u"line " : u"> quote ") + Utf8ToWide(std::to_string(i)));
    view.Quote.push_back(i % 3 == 0);
  }
  const TMarkedText marked = MarkBodyView(view);
  TTextSlices slices(marked);
  std::vector<TMarkedRun> all;
  int count = 0;
  for (std::size_t size : {1, 20, 50, 50, 1000}) {
    const std::vector<TMarkedRun> runs = slices.Next(size);
    if (runs.empty()) break;
    ++count;
    const std::size_t start = runs.front().Start;
    const std::size_t end = runs.back().End;
    EXPECT_GE(end - start, std::min(size, marked.Text.size() - start));
    if (end < marked.Text.size()) {
      EXPECT_EQ(marked.Text[end - 1], u'\n') << "slice " << count;
    }
    all.insert(all.end(), runs.begin(), runs.end());
  }
  EXPECT_TRUE(slices.Done());
  EXPECT_TRUE(slices.Next(10).empty());
  EXPECT_EQ(count, 5);
  // Pieced together, the slices give the same runs back.
  TMarkedText pieced{marked.Text, {}};
  for (const TMarkedRun& run : all) {
    if (!pieced.Runs.empty() && pieced.Runs.back().Italic == run.Italic &&
        pieced.Runs.back().End == run.Start)
      pieced.Runs.back().End = run.End;
    else
      pieced.Runs.push_back(run);
  }
  EXPECT_EQ(pieced.Runs, marked.Runs);
}

TEST(TextSlices, RunsShortOfTheTextLeaveTheRestPlain) {
  TTextSlices slices({u"ab\ncd", {{0, 1, true}}});
  EXPECT_EQ(slices.Next(100), (std::vector<TMarkedRun>{{0, 1, true}, {1, 5, false}}));
  EXPECT_TRUE(slices.Done());
}

}  // namespace
}  // namespace quenby
