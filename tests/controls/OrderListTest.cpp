// The ordered list box, its shared actions through the router, its keys
// and its button group, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "OrderListFake.h"
#include "controls/ActionRouter.h"
#include "controls/DialogUnits.h"
#include "controls/GlobDataModule.h"
#include "controls/OrderList.h"

namespace quenby {
namespace {

using test::TFakeOrderList;

std::vector<std::u16string> Lines(int count) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(u"line " + std::u16string(1, char16_t(u'0' + i)));
  return lines;
}

// A window with an ordered list box, its button group (add, delete, move
// up, move down) and a plain edit, and a window-wide action on Del as the
// explorer window has.
class OrderListWindow : public ::testing::Test {
 protected:
  // The shared list actions are registered in the module first, so the router can find them for
  // the focused box. The window-wide Del action shows whether a key reached the box or fell
  // through to the window. Focus and key tests need the window active, hence the wait.
  void SetUp() override {
    for (TOrderListAction* action : MakeOrderListActions(&Module)) Module.AddAction(action);
    auto* layout = new QVBoxLayout(&Window);
    Box = new TOrderListBox(&Window);
    Buttons = new TOrderButtons(Box, &Window);
    for (TOrderOperation op : {ooAdd, ooDelete, ooMoveUp, ooMoveDown}) Buttons->AddButton(op);
    Edit = new QLineEdit(&Window);
    layout->addWidget(Box);
    layout->addWidget(Buttons);
    layout->addWidget(Edit);
    WindowDelete.setShortcut(QKeySequence(Qt::Key_Delete));
    Window.addAction(&WindowDelete);
    QObject::connect(&WindowDelete, &QAction::triggered, [this] { ++WindowDeletes; });
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  }
  // The box shares ownership of the model. The test keeps it so it can read the command log and
  // change Undeletable afterwards.
  std::shared_ptr<TFakeOrderList> Show(const std::set<TOrderOperation>& ops, int count) {
    auto model = std::make_shared<TFakeOrderList>(ops, Lines(count));
    Box->SetModel(model);
    return model;
  }
  // Focus may arrive after setFocus returns, so the test waits until the application reports it.
  void Focus(QWidget* widget) {
    widget->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }));
  }
  QStringList Texts() const {
    QStringList texts;
    for (int i = 0; i < Box->count(); ++i) texts << Box->item(i)->text();
    return texts;
  }
  // "E" enabled, "-" disabled, "h" hidden, in adding order.
  std::string ButtonStates() const {
    std::string states;
    for (QPushButton* button : Buttons->Buttons())
      states += button->isHidden() ? 'h' : button->isEnabled() ? 'E' : '-';
    return states;
  }

  TGlobDataModule Module;
  QWidget Window;
  TOrderListBox* Box = nullptr;
  TOrderButtons* Buttons = nullptr;
  QLineEdit* Edit = nullptr;
  QAction WindowDelete;
  int WindowDeletes = 0;
};

TEST_F(OrderListWindow, RefreshKeepsTheSelectionInsideTheLines) {
  auto model = Show(test::kColumnOps, 3);
  EXPECT_EQ(Box->Selected(), 0) << "nothing was selected: line 0";
  Box->setCurrentRow(2);
  Box->Delete(2);
  EXPECT_EQ(Box->Selected(), 1) << "the deleted last line: the new last";
  Box->setCurrentRow(0);
  Box->Delete(0);
  EXPECT_EQ(Box->Selected(), 0);
  Box->Delete(0);
  EXPECT_EQ(Box->count(), 0);
  EXPECT_EQ(Box->Selected(), -1) << "the only line deleted: nothing";
  Box->Delete(0);
  Box->Delete(-1);
  EXPECT_EQ(model->Log, "delete 2 delete 0 delete 0 ") << "no line, no command";
}

TEST_F(OrderListWindow, MoveKeepsTheOtherLinesAndSelectsTheMovedOne) {
  auto model = Show(test::kColumnOps, 4);
  std::vector<QListWidgetItem*> before;
  for (int i = 0; i < 4; ++i) before.push_back(Box->item(i));
  Box->Move(0, 2);
  EXPECT_EQ(Texts().join(u','), QStringLiteral("line 1,line 2,line 0,line 3"));
  EXPECT_EQ(Box->item(0), before[1]) << "moved, not refilled";
  EXPECT_EQ(Box->item(2), before[0]);
  EXPECT_EQ(Box->item(3), before[3]);
  EXPECT_EQ(Box->Selected(), 2);
  EXPECT_EQ(model->Log, "move 0>2 ");
}

TEST_F(OrderListWindow, ActionsFollowTheFocusedBox) {
  auto model = Show(test::kAttachmentOps, 2);
  Focus(Box);
  ActionRouter().UpdateActions();
  EXPECT_TRUE(Module.FindAction<TASaveItemListBox>()->isVisible());
  EXPECT_FALSE(Module.FindAction<TAMoveUpItemLB>()->isVisible());
  EXPECT_FALSE(Module.FindAction<TAPropertyItemListBox>()->isVisible());
  auto* del = Module.FindAction<TADelItemListBox>();
  EXPECT_TRUE(del->isEnabled());

  // Nothing selected: delete is off, and firing it anyway sends nothing.
  Box->setCurrentRow(-1);
  ActionRouter().UpdateActions();
  EXPECT_FALSE(del->isEnabled());
  // Fired while disabled, delete must reach no model: the log gets only the later save.
  del->trigger();
  Box->setCurrentRow(1);
  Module.FindAction<TASaveItemListBox>()->trigger();
  EXPECT_EQ(model->Log, "save 1 ");

  // A control that is no ordered list: the actions are off.
  Focus(Edit);
  // Focus on a plain edit leaves the router no ordered list, so even add turns off.
  EXPECT_FALSE(Module.FindAction<TAAddItemListBox>()->isEnabled());
}

TEST_F(OrderListWindow, TheFocusedBoxTakesItsKeysBeforeTheWindow) {
  auto model = Show(test::kColumnOps, 3);
  Focus(Box);
  Box->setCurrentRow(1);
  QTest::keyClick(Box, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Box->Selected(), 0);
  QTest::keyClick(Box, Qt::Key_Insert);
  QTest::keyClick(Box, Qt::Key_Delete);
  EXPECT_EQ(model->Log, "move 1>0 add delete 0 ");
  EXPECT_EQ(WindowDeletes, 0);

  // Where the box cannot delete, Del is the window's again.
  model->Undeletable = Box->Selected();
  QTest::keyClick(Box, Qt::Key_Delete);
  EXPECT_EQ(WindowDeletes, 1);
}

TEST_F(OrderListWindow, ButtonsActOnTheirBoxWhereverTheFocusIs) {
  auto model = Show(test::kColumnOps, 2);
  Focus(Edit);
  EXPECT_EQ(ButtonStates(), "EE-E") << "add delete up down on line 0";
  model->Undeletable = 1;
  Box->setCurrentRow(1);
  EXPECT_EQ(ButtonStates(), "E-E-") << "the last line, which may not go";
  QTest::mouseClick(Buttons->Buttons()[2], Qt::LeftButton);
  EXPECT_EQ(model->Log, "move 1>0 ");
  EXPECT_EQ(Box->Selected(), 0);

  // The attachments: no moving.
  Show(test::kAttachmentOps, 1);
  EXPECT_EQ(ButtonStates(), "EEhh");
}

// In a column each button is the widest caption plus 2 W wide and R tall, one R + H apart. In a
// row all share a top and none overlap.
TEST_F(OrderListWindow, ArrangeStacksTheButtonsInAColumnOrARow) {
  const TLayoutMetrics m = TLayoutMetrics::FromCharSize(AverageCharSize(Buttons->fontMetrics()));
  Buttons->SetVertical(true);
  Buttons->Arrange(m);
  const std::vector<QPushButton*>& buttons = Buttons->Buttons();
  int widest = 0;
  for (QPushButton* button : buttons)
    widest = std::max(widest, button->fontMetrics().horizontalAdvance(button->text()));
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    EXPECT_EQ(buttons[k]->size(), QSize(widest + 2 * m.W, m.R));
    EXPECT_TRUE(Buttons->contentsRect().contains(buttons[k]->geometry())) << k;
    if (k > 0) {
      EXPECT_EQ(buttons[k]->y() - buttons[k - 1]->y(), m.R + m.H);
    }
  }
  Buttons->SetVertical(false);
  for (std::size_t k = 1; k < buttons.size(); ++k) {
    EXPECT_EQ(buttons[k]->y(), buttons[0]->y());
    EXPECT_GE(buttons[k]->x(), buttons[k - 1]->x() + buttons[k - 1]->width());
  }
  EXPECT_TRUE(Buttons->contentsRect().contains(buttons.back()->geometry()));
}

}  // namespace
}  // namespace quenby
