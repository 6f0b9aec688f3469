#pragma once
// The ordered list box, its eight shared actions and its button group.
// A TOrderListBox shows an IOrderList model and forwards every operation
// to it, so a box is itself an ordered list. The actions live in the data
// module and work, through the action router, on the box that has the
// focus, the box a context menu was opened for, or the box of the button
// group whose button was pressed. The enable rule is OrderActionState.

#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <memory>
#include <vector>

#include "controls/BoundControls.h"
#include "controls/DialogLayout.h"
#include "controls/EditActions.h"
#include "controls/IOrderList.h"

class QPushButton;

namespace quenby {

class TOrderListBox : public TVarListBox, public IOrderList {
  Q_OBJECT

 public:
  explicit TOrderListBox(QWidget* parent = nullptr);

  const std::shared_ptr<IOrderList>& Model() const { return Model_; }
  // Shows the model's lines.
  void SetModel(std::shared_ptr<IOrderList> model);
  // The selected line, -1 for none.
  int Selected() const { return currentRow(); }

  // Fills the lines from the model again and keeps the selected line, or
  // the last one when it is gone; takes line 0 when none was selected.
  virtual void Refresh();

  // Without a model the queries answer false, 0 or empty and the commands
  // do nothing; a command the model does not support or allow, or one
  // for a line that does not exist, does nothing either.
  bool Supports(TOrderOperation operation) const override;
  bool CanAdd() const override;
  void Add() override;
  bool CanDelete(int index) const override;
  void Delete(int index) override;
  // Moves the box's own line too, without refilling, and selects it.
  void Move(int from, int to) override;
  void Load(int index) override;
  void Save(int index) override;
  void Properties(int index) override;
  void MakeDefault(int index) override;
  int Count() const override;
  std::u16string GetText(int index) const override;

 signals:
  // The lines or the selected line changed: the answers of the enable
  // rule may have too.
  void StateChanged();

 protected:
  // A list action's key goes to the box before any window shortcut.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool IsLine(int index) const { return index >= 0 && index < Count(); }
  void RunOnLine(TOrderOperation operation, int index, void (IOrderList::*run)(int));

  std::shared_ptr<IOrderList> Model_;
};

// An action of one operation on the ordered list box the router targets.
class TOrderListAction : public TRoutedAction {
  Q_OBJECT

 public:
  TOrderListAction(TOrderOperation operation, const QString& caption, QObject* owner);
  TOrderOperation Operation() const { return Operation_; }

  // The box an action works on for control: the control itself when it
  // is an ordered list box, the group's box for a button of a
  // TOrderButtons; else null.
  static TOrderListBox* TargetOf(QObject* control);

  bool HandlesTarget(QObject* target) const override;
  void UpdateTarget(QObject* target) override;
  void ExecuteTarget(QObject* target) override;

 private:
  TOrderOperation Operation_;
};

template <TOrderOperation Op>
class TOrderOperationAction : public TOrderListAction {
 public:
  TOrderOperationAction(const QString& caption, QObject* owner)
      : TOrderListAction(Op, caption, owner) {}
};

using TAAddItemListBox = TOrderOperationAction<ooAdd>;
using TADelItemListBox = TOrderOperationAction<ooDelete>;
using TAMoveDownItemLB = TOrderOperationAction<ooMoveDown>;
using TAMoveUpItemLB = TOrderOperationAction<ooMoveUp>;
using TALoadItemListBox = TOrderOperationAction<ooLoad>;
using TASaveItemListBox = TOrderOperationAction<ooSave>;
using TAMakeDefItemListBox = TOrderOperationAction<ooMakeDefault>;
using TAPropertyItemListBox = TOrderOperationAction<ooProperties>;

// The eight actions, children of owner, named AListBoxAdd … and in the
// order of the list pop-up menu: add, delete, save, load, move up, move
// down, make default, properties. Their keys (Ins, Del, Alt+Up, Alt+Down,
// Alt+Enter) show in menus; the focused box takes them itself.
std::vector<TOrderListAction*> MakeOrderListActions(QObject* owner);

// A group of push buttons, one per operation, acting on ListBox. Each
// button takes its caption from the data module's action for its
// operation and its state from the enable rule on ListBox.
class TOrderButtons : public QGroupBox {
  Q_OBJECT

 public:
  explicit TOrderButtons(TOrderListBox* listBox, QWidget* parent = nullptr);

  // Null when the data module has no action for operation. A caption of
  // the button's own stays; without one the button shows the action's.
  QPushButton* AddButton(TOrderOperation operation, const QString& caption = {});
  const std::vector<QPushButton*>& Buttons() const { return Buttons_; }
  TOrderListBox* ListBox() const { return ListBox_; }

  bool Vertical() const { return Vertical_; }
  // Arranges again when changed, with the metrics of the last Arrange.
  void SetVertical(bool vertical);
  // Lays the buttons out in a row or a column (ArrangeOrderButtons) and
  // resizes the group to fit them, by the metrics of the dialog's font.
  void Arrange(const TLayoutMetrics& metrics);

 private:
  void UpdateButtons();

  std::vector<QPushButton*> Buttons_;
  std::vector<TOrderListAction*> Actions_;  // Buttons_[k] shows Actions_[k]
  QPointer<TOrderListBox> ListBox_;
  bool Vertical_ = false;
  TLayoutMetrics Metrics_;
};

}  // namespace quenby
