// The dialog builder's arithmetic and the bound edits' rules, as pure
// functions of the metrics.
#include <gtest/gtest.h>

#include <QStringList>
#include <climits>

#include "TestNames.h"
#include "controls/BoundEditRules.h"
#include "controls/DialogLayout.h"

namespace quenby {
namespace {

using namespace Qt::Literals::StringLiterals;

using test::ByName;

// A small font: W 8, H 16 (buttons 100 x 28); a large one: W 12, H 24.
constexpr TLayoutMetrics kSmall{8, 16, 24};
// 32 is also the height the narrow large-font case expects.
constexpr TLayoutMetrics kLarge{12, 24, 32};

struct TButtonCase {
  std::string Name;
  TLayoutMetrics M;
  int Width;  // caption + 2W
  int ExpectedWidth, ExpectedHeight;
};

class ButtonSizeTest : public ::testing::TestWithParam<TButtonCase> {};

TEST_P(ButtonSizeTest, StandardOrGolden) {
  const auto& c = GetParam();
  int width = c.Width;
  // ButtonSize returns the height and writes the final width back through its reference argument.
  EXPECT_EQ(ButtonSize(c.M, width), c.ExpectedHeight);
  EXPECT_EQ(width, c.ExpectedWidth);
}

// g is width × 100 / 162 rounded: 150 gives 93 and 200 gives 123. The k 3 cases expect g / 3 (31
// and 41), while the k 1 and k 2 cases expect g itself (37 and 74).
INSTANTIATE_TEST_SUITE_P(Dialog, ButtonSizeTest,
                         ::testing::ValuesIn(std::vector<TButtonCase>{
                             {"SmallFontShortCaption", kSmall, 60, 100, 28},
                             {"SmallFontLongCaptionGoesGolden", kSmall, 150, 150, 31},  // g 93, k 3
                             {"LargeFontNarrowGetsRowHeight", kLarge, 40, 52, 32},      // k 0
                             {"LargeFontOneRow", kLarge, 60, 60, 37},                   // k 1
                             {"LargeFontTwoRows", kLarge, 120, 120, 74},                // k 2
                             {"LargeFontWideDividesByRows", kLarge, 200, 200, 41},  // g 123, k 3
                         }),
                         ByName());

struct TFitCase {
  std::string Name;
  int Y, ClientWidth, ScreenWidth;
  int ExpectedWidth, ExpectedHeight, ExpectedY;
};

class FitHeightTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(FitHeightTest, GoldenProportions) {
  const auto& c = GetParam();
  TDialogFlow f(kSmall, c.ScreenWidth);
  f.Y = c.Y;
  f.ClientWidth = c.ClientWidth;
  // need is Y + button height + H. For example, 300 + 28 + 16 = 344, and 344 × 162 / 100 = 557 is
  // the widened width.
  f.FitHeightForButtons(28);
  EXPECT_EQ(f.ClientWidth, c.ExpectedWidth);
  EXPECT_EQ(f.ClientHeight, c.ExpectedHeight);
  EXPECT_EQ(f.Y, c.ExpectedY);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, FitHeightTest,
    ::testing::ValuesIn(std::vector<TFitCase>{
        // need 344: 162:100 makes it 557 wide, buttons right below the content.
        {"TallWidens", 300, 200, 800, 557, 344, 300},
        // The screen bounds the width even here.
        {"TallStopsAtTheScreen", 600, 200, 800, 800, 644, 600},
        // 370 high would hold need 94 three times: a third of the width counts.
        {"WideGetsAThirdOfItsGoldenHeight", 50, 600, 800, 600, 123, 68},
        // The free space below the content is cut 100:162 ...
        {"ButtonRowInTheFreeSpace", 150, 400, 800, 400, 247, 177},
        // ... but the row never comes closer to the bottom than H + h.
        {"ButtonRowKeepsItsHeightFromTheBottom", 200, 400, 800, 400, 247, 203},
    }),
    ByName());

TEST(DialogFlow, OkCancelSplitTheFreeWidth100To162To100) {
  TDialogFlow f(kSmall, 800);
  f.Y = 100;
  f.ClientWidth = 300;
  const auto b = f.PlaceOkCancel(60);
  // The height follows from the width: 324 × 100 / 162 = 200.
  EXPECT_EQ(f.ClientWidth, 324);  // 162 x 2 buttons / 100
  EXPECT_EQ(f.ClientHeight, 200);
  EXPECT_EQ(b.Ok, (TLayoutRect{34, 128, 100, 28}));
  // The free width 324 − 200 = 124 is cut 100:162:100, giving 34 before OK and 56 between the
  // buttons: 34 + 100 + 56 = 190.
  EXPECT_EQ(b.Cancel, (TLayoutRect{190, 128, 100, 28}));
}

TEST(DialogFlow, OkCancelOnANarrowScreenNeitherOverlapNorLeave) {
  // The two 100-wide buttons cannot fit side by side on a 150-wide screen. They must shrink
  // equally, stay inside the client width and still not touch.
  TDialogFlow f(kSmall, 150);
  const auto b = f.PlaceOkCancel(60);
  ASSERT_EQ(f.ClientWidth, 150);
  EXPECT_GE(b.Ok.Left, 0);
  EXPECT_LT(b.Ok.Right(), b.Cancel.Left);
  EXPECT_LE(b.Cancel.Right(), f.ClientWidth);
  EXPECT_EQ(b.Ok.Width, b.Cancel.Width);
}

TEST(DialogFlow, CaptionWidensWithinTheScreen) {
  struct {
    int Caption, Expected;
  } cases[] = {{10, 160}, {300, 648}, {500, 800}};
  for (const auto& c : cases) {
    TDialogFlow f(kSmall, 800);
    // The caption widens the dialog but never past the 800-pixel screen.
    f.FitCaption(c.Caption);
    EXPECT_EQ(f.ClientWidth, c.Expected) << c.Caption;
  }
}

TEST(DialogFlow, ArrangeButtonsInOneRowAtTheCursor) {
  TDialogFlow f(kSmall, 800);
  f.Y = 40;
  // A single button gives no row; only the client width is set.
  EXPECT_TRUE(f.ArrangeButtons(50, 1).empty());
  EXPECT_EQ(f.ClientWidth, 80);
  const auto r = f.ArrangeButtons(50, 3);
  // Each button is the caption plus 2W, 50 + 16 = 66, with gaps of 16, so the lefts are 16, 98 and
  // 180. The width is then 180 + 66 + 16 = 262.
  EXPECT_EQ(r, (std::vector<TLayoutRect>{{16, 40, 66, 24}, {98, 40, 66, 24}, {180, 40, 66, 24}}));
  EXPECT_EQ(f.ClientWidth, 262);
  EXPECT_EQ(f.Y, 64 + 16) << "below the row, H apart";
}

// The row is content: OK and Cancel go below it, whether the dialog is wide
// (golden height) or tall (buttons right under the content).
TEST(DialogFlow, OkCancelGoBelowAnArrangedRow) {
  struct {
    const char* Name;
    int Y;        // the cursor before the row
    int Caption;  // of the row's buttons
  } cases[] = {{"Wide", 40, 200}, {"Tall", 300, 50}, {"Middle", 136, 60}};
  // In every case OK must start at or below the row's bottom and end inside the client height.
  for (const auto& c : cases) {
    TDialogFlow f(kSmall, 1600);
    f.Y = c.Y;
    const auto row = f.ArrangeButtons(c.Caption, 2);
    const auto ok = f.PlaceOkCancel(60).Ok;
    EXPECT_GE(ok.Top, row[0].Bottom()) << c.Name;
    EXPECT_LE(ok.Bottom(), f.ClientHeight) << c.Name;
  }
}

TEST(DialogFlow, FitRadioSizesByItemsAndMovesTheCursor) {
  TDialogFlow f(kSmall, 800);
  f.Y = 40;
  EXPECT_EQ(f.FitRadio(16, 40, 100, 3), (TLayoutRect{16, 40, 128, 64}));
  // The cursor moves below the group, H apart: 40 + 64 + 16 = 120.
  EXPECT_EQ(f.Y, 120);
  EXPECT_EQ(f.ClientWidth, 152);
}

TEST(DialogFlow, TwoColumnsPutTheRightBesideTheLeft) {
  TDialogFlow f(kSmall, 800);
  f.Y = 157;
  std::vector<TDialogFlow::TColumnItem> right{{{16, 96, 60, 16}, true},
                                              {{24, 117, 120, 24}, false}};
  f.ArrangeTwoColumns({{16, 16, 100, 24}, {16, 56, 100, 24}}, right);
  EXPECT_EQ(f.ClientWidth, 288);  // 6W + 2 x 120
  EXPECT_EQ(right[0].Rect, (TLayoutRect{152, 16, 60, 16}));
  // The right column keeps its inner offsets but is moved by the same amount for each item: up 80
  // and right 136.
  EXPECT_EQ(right[1].Rect, (TLayoutRect{160, 37, 120, 24}));
  EXPECT_EQ(f.Y, 96);  // the left column's bottom + H

  std::vector<TDialogFlow::TColumnItem> none;
  f.ArrangeTwoColumns({{16, 16, 100, 24}}, none);
  // With no right-hand items, Y does not move, even though the left column's bottom + H would now
  // be 56.
  EXPECT_EQ(f.Y, 96);
}

struct TWordCase {
  std::string Name;
  const char16_t* Text;
  int Caret;
  int Next, Previous;
};

class WordMoveTest : public ::testing::TestWithParam<TWordCase> {};

TEST_P(WordMoveTest, MovesByWords) {
  const auto& c = GetParam();
  EXPECT_EQ(NextWordStart(QStringView(c.Text), c.Caret), c.Next);
  EXPECT_EQ(PreviousWordStart(QStringView(c.Text), c.Caret), c.Previous);
}

// Carets count UTF-16 units. In "a😀b c" the emoji takes two units, so the next word starts at 5.
INSTANTIATE_TEST_SUITE_P(BoundEdit, WordMoveTest,
                         ::testing::ValuesIn(std::vector<TWordCase>{
                             {"TwoWordsFromTheStart", u"two words", 0, 4, 0},
                             {"TwoWordsFromTheEnd", u"two words", 9, 9, 4},
                             {"PunctuationRun", u"one, two", 0, 5, 0},
                             {"FromInsideTheSecondWord", u"one, two", 6, 8, 5},
                             {"Cyrillic", u"привет мир", 0, 7, 0},
                             {"SurrogatePairIsPartOfTheWord", u"a\U0001F600b c", 1, 5, 0},
                             {"UnderscoreSeparates", u"snake_case", 0, 6, 0},
                             {"TwoCharactersStay", u"ab", 0, 0, 0},
                         }),
                         ByName());

// Only the text after the last comma or semicolon is matched, ignoring case, against the first
// entry it prefixes. The rest comes from the entry's own letters: "ANT" gives "on". Empty text, a
// full match, no match or a trailing separator give nothing.
TEST(BoundEdit, CompletionTakesTheFirstEntryIgnoringCase) {
  const QStringList entries{u"Anna"_s, u"anton"_s};
  struct {
    const char16_t* Text;
    const char16_t* Rest;
  } cases[] = {{u"an", u"na"}, {u"ANT", u"on"}, {u"x, an", u"na"}, {u"x;an", u"na"},
               {u"an,", u""},  {u"zz", u""},    {u"Anna", u""},    {u"", u""}};
  for (const auto& c : cases)
    EXPECT_EQ(CompletionRest(QStringView(c.Text), entries), QStringView(c.Rest).toString())
        << QStringView(c.Text).toString().toStdString();
  EXPECT_EQ(CompletionRest(u"an", {}), QString());
}

TEST(BoundEdit, IntRangeClampsAndStepsWithoutOverflow) {
  // {0, 0} acts as no range: Clamp saturates a 5'000'000'000 input to INT_MAX, and Step does not
  // overflow past INT_MAX or INT_MIN.
  const TIntRange percent{1, 100}, none{0, 0};
  EXPECT_EQ(percent.Clamp(500), 100);
  EXPECT_EQ(percent.Clamp(-5), 1);
  EXPECT_EQ(none.Clamp(5'000'000'000LL), INT_MAX);
  EXPECT_EQ(none.Step(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(none.Step(INT_MIN, -none.PageStep()), INT_MIN);
  EXPECT_EQ(percent.Step(95, percent.PageStep()), 100);
  EXPECT_EQ(none.PageStep(), 10);
  // PageStep is a tenth of the span, 1000 / 10 = 100, and 10 for the empty range.
  EXPECT_EQ((TIntRange{0, 1000}.PageStep()), 100);
  // A non-number reads as the minimum, 1, and 500 is clamped to 100.
  EXPECT_EQ(percent.ValueOf(u"abc"), 1);
  EXPECT_EQ(percent.ValueOf(u"500"), 100);
  EXPECT_EQ(none.ValueOf(u"-7"), -7);
}

// A paste is accepted only if the resulting text reads back as the same number inside the range.
// "007" reads as 7, and "-5" typed after "3" gives "3-5", so both are refused.
TEST(BoundEdit, IntPasteMustReadBackTheSame) {
  const TIntRange percent{1, 100}, signedRange{-10, 10};
  struct {
    TIntRange Range;
    const char16_t* Clip;
    const char16_t* Text;
    int Caret;
    bool Accepted;
  } cases[] = {
      {percent, u"12", u"", 0, true},     {percent, u"12a", u"", 0, false},
      {percent, u"007", u"", 0, false},   {percent, u"-5", u"", 0, false},
      {signedRange, u"-5", u"", 0, true}, {signedRange, u"-5", u"3", 1, false},
      {signedRange, u"-1", u"", 0, true},  // the number -1 itself, not "no number"
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Range.PasteAccepted(QStringView(c.Clip), QStringView(c.Text), c.Caret), c.Accepted)
        << QStringView(c.Clip).toString().toStdString() << " into "
        << QStringView(c.Text).toString().toStdString();
}

}  // namespace
}  // namespace quenby
