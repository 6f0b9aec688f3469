// The ordered list's enable rule and its button arithmetic, headless.
#include <gtest/gtest.h>

#include <string>

#include "OrderListFake.h"
#include "controls/OrderButtonsLayout.h"

namespace quenby {
namespace {

using test::TFakeOrderList;

constexpr TOrderOperation kMenuOrder[] = {ooAdd,    ooDelete,   ooSave,        ooLoad,
                                          ooMoveUp, ooMoveDown, ooMakeDefault, ooProperties};

// Each action in menu order: "E" enabled, "-" disabled, "h" hidden.
std::string States(const IOrderList& list, int selected) {
  std::string states;
  for (TOrderOperation op : kMenuOrder) {
    const TOrderActionState state = OrderActionState(list, op, selected);
    states += !state.Visible ? 'h' : state.Enabled ? 'E' : '-';
  }
  return states;
}

struct TRuleCase {
  const char* Name;
  const std::set<TOrderOperation>* Supported;
  int Count;
  int Selected;
  bool CanAdd;
  int Undeletable;
  const char* Expected;  // add delete save load up down default properties
};

class OrderActionRule : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(OrderActionRule, FollowsSupportAndSelection) {
  const TRuleCase& c = GetParam();
  TFakeOrderList list(*c.Supported, std::vector<std::u16string>(static_cast<std::size_t>(c.Count)));
  list.AllowAdd = c.CanAdd;
  list.Undeletable = c.Undeletable;
  EXPECT_EQ(States(list, c.Selected), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, OrderActionRule,
    ::testing::Values(
        // Attachments: move, load, default and properties hidden.
        TRuleCase{"AttachmentSelected", &test::kAttachmentOps, 3, 1, true, -2, "EEEhhhhh"},
        TRuleCase{"AttachmentReadOnly", &test::kAttachmentOps, 3, 1, false, 1, "--Ehhhhh"},
        // Nothing selected: delete is off even where the model would allow
        // any index; only add stays.
        TRuleCase{"AttachmentNoneSelected", &test::kAttachmentOps, 3, -1, true, -2, "E--hhhhh"},
        TRuleCase{"AttachmentEmpty", &test::kAttachmentOps, 0, -1, true, -2, "E--hhhhh"},
        // Columns: up off on the first line, down off on the last.
        TRuleCase{"ColumnFirst", &test::kColumnOps, 3, 0, true, -2, "EEhh-Ehh"},
        TRuleCase{"ColumnMiddle", &test::kColumnOps, 3, 1, true, -2, "EEhhEEhh"},
        TRuleCase{"ColumnLast", &test::kColumnOps, 3, 2, false, -2, "-EhhE-hh"},
        TRuleCase{"OnlyColumn", &test::kColumnOps, 1, 0, true, 0, "E-hh--hh"},
        // A selection past the end is no line.
        TRuleCase{"StaleSelection", &test::kAllOps, 2, 5, true, -2, "E-------"},
        TRuleCase{"AllSelected", &test::kAllOps, 2, 0, true, -2, "EEEE-EEE"}),
    [](const auto& param) { return std::string(param.param.Name); });

struct TLayoutCase {
  const char* Name;
  bool Vertical;
  int Count;
  TLayoutRect Client;
  TLayoutRect Expected;  // the client afterwards
  TLayoutRect First, Last;
};

class OrderButtonsArrange : public ::testing::TestWithParam<TLayoutCase> {};

// W = 6, H = 14, R = 22, captions 40 wide: buttons 52 x 22.
TEST_P(OrderButtonsArrange, PlacesButtonsInEqualSlots) {
  const TLayoutCase& c = GetParam();
  const TOrderButtonsLayout layout =
      ArrangeOrderButtons(c.Client, c.Count, 40, c.Vertical, {6, 14, 22});
  EXPECT_EQ(layout.Client, c.Expected);
  ASSERT_EQ(layout.Buttons.size(), static_cast<std::size_t>(c.Count));
  if (c.Count == 0) return;
  EXPECT_EQ(layout.Buttons.front(), c.First);
  EXPECT_EQ(layout.Buttons.back(), c.Last);
  for (std::size_t k = 1; k < layout.Buttons.size(); ++k) {
    const TLayoutRect& a = layout.Buttons[k - 1];
    const TLayoutRect& b = layout.Buttons[k];
    if (c.Vertical)
      EXPECT_LE(a.Top + a.Height, b.Top) << "button " << k;
    else
      EXPECT_LE(a.Left + a.Width, b.Left) << "button " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, OrderButtonsArrange,
    ::testing::Values(
        // A narrow row grows to one button per slot, never overlapping.
        TLayoutCase{"NarrowRow",
                    false,
                    3,
                    {2, 3, 60, 10},
                    {2, 3, 156, 36},
                    {2, 3, 52, 22},
                    {106, 3, 52, 22}},
        // A wide row keeps its width and centres each button in its slot.
        TLayoutCase{"WideRow",
                    false,
                    2,
                    {0, 0, 300, 50},
                    {0, 0, 300, 36},
                    {49, 0, 52, 22},
                    {199, 0, 52, 22}},
        // A short column grows to one slot of R + H per button.
        TLayoutCase{"ShortColumn",
                    true,
                    4,
                    {1, 2, 10, 20},
                    {1, 2, 52, 144},
                    {1, 2, 52, 22},
                    {1, 110, 52, 22}},
        // A tall column spreads its slots over the height.
        TLayoutCase{"TallColumn",
                    true,
                    2,
                    {0, 0, 10, 200},
                    {0, 0, 52, 200},
                    {0, 32, 52, 22},
                    {0, 132, 52, 22}},
        TLayoutCase{"NoButtonsKeepsTheSize", true, 0, {4, 5, 70, 80}, {4, 5, 70, 80}, {}, {}}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace quenby
