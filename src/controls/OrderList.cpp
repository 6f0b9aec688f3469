/*
 * Implements the ordered list box, the shared list actions and the button group that drives a box.
 * A box keeps a model, refills its lines from it after each change, and emits StateChanged. That
 * signal updates the router's actions while the box has focus, and also the group's buttons.
 * Actions found in the data module are reached in three ways: by keys (ShortcutOverride and then
 * keyPressEvent), by context menus, or by group buttons that hand the router the button as target.
 * Every path re-checks OrderActionState before anything runs.
 */
#include "controls/OrderList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "controls/ActionRouter.h"
#include "controls/GlobDataModule.h"
#include "controls/MessageForm.h"
#include "controls/OrderButtonsLayout.h"

namespace quenby {

namespace {

// The data module's list action whose key the event is; null for none.
TOrderListAction* ActionForKey(const QKeyEvent& event) {
  TGlobDataModule* module = MainDataModule();
  if (!module) return nullptr;
  const QKeySequence keys(event.keyCombination());
  for (QAction* action : module->ActionList()) {
    auto* listAction = qobject_cast<TOrderListAction*>(action);
    // Actions without a key (save, load, make default) have an empty shortcut and are skipped.
    // Among the rest, the first action whose shortcut equals the pressed combination wins.
    if (listAction && !listAction->shortcut().isEmpty() && listAction->shortcut() == keys)
      return listAction;
  }
  return nullptr;
}

}  // namespace

TOrderListBox::TOrderListBox(QWidget* parent) : TVarListBox(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // currentRowChanged is turned into StateChanged, so a selection change alone refreshes the
  // enable state.
  connect(this, &QListWidget::currentRowChanged, this, &TOrderListBox::StateChanged);
  // The menu bar and the keys see a new selection at once, not on the
  // router's next tick.
  connect(this, &TOrderListBox::StateChanged, this, [this] {
    if (hasFocus()) ActionRouter().UpdateActions();
  });
}

void TOrderListBox::SetModel(std::shared_ptr<IOrderList> model) {
  Model_ = std::move(model);
  Refresh();
}

void TOrderListBox::Refresh() {
  int selected = Selected();
  {
    // The blocker keeps clear() and setCurrentRow() from firing currentRowChanged once per step.
    // Instead, StateChanged is emitted once after the refill.
    const QSignalBlocker quiet(this);
    setUpdatesEnabled(false);
    clear();
    const int count = Count();
    for (int i = 0; i < count; ++i) addItem(ToQString(Model_->GetText(i)));
    // Keeps the old row where possible. For example, row 5 with 3 lines left becomes row 2, and no
    // selection with lines present becomes row 0. An empty model leaves nothing selected.
    if (selected < 0 && count > 0) selected = 0;
    if (selected >= count) selected = count - 1;
    if (selected >= 0) setCurrentRow(selected);
    setUpdatesEnabled(true);
  }
  emit StateChanged();
}

bool TOrderListBox::Supports(TOrderOperation operation) const {
  return Model_ && Model_->Supports(operation);
}

bool TOrderListBox::CanAdd() const {
  return Model_ && Model_->CanAdd();
}

void TOrderListBox::Add() {
  if (!Supports(ooAdd) || !CanAdd()) return;
  Model_->Add();
  Refresh();
}

bool TOrderListBox::CanDelete(int index) const {
  return Model_ && IsLine(index) && Model_->CanDelete(index);
}

void TOrderListBox::Delete(int index) {
  if (!Supports(ooDelete) || !CanDelete(index)) return;
  Model_->Delete(index);
  Refresh();
}

void TOrderListBox::Move(int from, int to) {
  // Either move direction being supported is enough. A move off either end, such as the last line
  // moving down, is refused here by IsLine.
  if (!(Supports(ooMoveUp) || Supports(ooMoveDown)) || !IsLine(from) || !IsLine(to) || from == to)
    return;
  Model_->Move(from, to);
  // The widget's own item is moved instead of refilling, so the line keeps its item and the
  // selection follows it to the new row.
  QListWidgetItem* line = takeItem(from);
  insertItem(to, line);
  setCurrentRow(to);
  emit StateChanged();
}

void TOrderListBox::RunOnLine(TOrderOperation operation, int index, void (IOrderList::*run)(int)) {
  if (!Supports(operation) || !IsLine(index)) return;
  ((*Model_).*run)(index);
  Refresh();
}

void TOrderListBox::Load(int index) {
  RunOnLine(ooLoad, index, &IOrderList::Load);
}

void TOrderListBox::Save(int index) {
  RunOnLine(ooSave, index, &IOrderList::Save);
}

void TOrderListBox::Properties(int index) {
  RunOnLine(ooProperties, index, &IOrderList::Properties);
}

void TOrderListBox::MakeDefault(int index) {
  RunOnLine(ooMakeDefault, index, &IOrderList::MakeDefault);
}

int TOrderListBox::Count() const {
  return Model_ ? Model_->Count() : 0;
}

std::u16string TOrderListBox::GetText(int index) const {
  return Model_ && IsLine(index) ? Model_->GetText(index) : std::u16string();
}

bool TOrderListBox::event(QEvent* event) {
  // Accepting ShortcutOverride makes Qt deliver the key to this box as a key press instead of
  // firing a window shortcut. This happens only while the action is enabled for the current line,
  // so a disabled key still reaches other shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    TOrderListAction* action = ActionForKey(*static_cast<QKeyEvent*>(event));
    if (action && OrderActionState(*this, action->Operation(), Selected()).Enabled) {
      event->accept();
      return true;
    }
  }
  return TVarListBox::event(event);
}

void TOrderListBox::keyPressEvent(QKeyEvent* event) {
  TOrderListAction* action = ActionForKey(*event);
  // When the router does not run the action, the key falls through to the list's normal handling.
  if (action && ActionRouter().Execute(action, this)) return;
  TVarListBox::keyPressEvent(event);
}

void TOrderListBox::contextMenuEvent(QContextMenuEvent* event) {
  if (!PopupListboxFor(this, event->globalPos())) TVarListBox::contextMenuEvent(event);
}

TOrderListAction::TOrderListAction(TOrderOperation operation, const QString& caption,
                                   QObject* owner)
    : TRoutedAction(caption, owner), Operation_(operation) {
  setEnabled(false);  // until the router finds a target
}

TOrderListBox* TOrderListAction::TargetOf(QObject* control) {
  if (auto* box = qobject_cast<TOrderListBox*>(control)) return box;
  // Buttons made by AddButton have the group as parent, so a pressed button resolves to the
  // group's box.
  if (qobject_cast<QPushButton*>(control))
    if (auto* group = qobject_cast<TOrderButtons*>(control->parent())) return group->ListBox();
  return nullptr;
}

bool TOrderListAction::HandlesTarget(QObject* target) const {
  TOrderListBox* box = TargetOf(target);
  return box && box->isVisible();
}

void TOrderListAction::UpdateTarget(QObject* target) {
  TOrderListBox* box = TargetOf(target);
  const TOrderActionState state = OrderActionState(*box, Operation_, box->Selected());
  setVisible(state.Visible);
  setEnabled(state.Enabled);
}

void TOrderListAction::ExecuteTarget(QObject* target) {
  TOrderListBox* box = TargetOf(target);
  const int selected = box->Selected();
  // The state may be older than the selection: a key or a stale menu.
  if (!OrderActionState(*box, Operation_, selected).Enabled) return;
  switch (Operation_) {
    case ooAdd: box->Add(); break;
    case ooDelete: box->Delete(selected); break;
    // Down and up move the line by one. Move itself refuses an index that is out of range.
    case ooMoveDown: box->Move(selected, selected + 1); break;
    case ooMoveUp: box->Move(selected, selected - 1); break;
    case ooLoad: box->Load(selected); break;
    case ooSave: box->Save(selected); break;
    case ooMakeDefault: box->MakeDefault(selected); break;
    case ooProperties: box->Properties(selected); break;
  }
}

namespace {

template <TOrderOperation Op>
TOrderListAction* MakeAction(QObject* owner, const char* suffix, const QString& caption,
                             const QKeySequence& keys) {
  auto* action = new TOrderOperationAction<Op>(caption, owner);
  action->setObjectName(QStringLiteral("AListBox") + QLatin1String(suffix));
  action->setShortcut(keys);
  // Shown in menus only: the focused box takes the key (event above).
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

}  // namespace

std::vector<TOrderListAction*> MakeOrderListActions(QObject* owner) {
  return {
      MakeAction<ooAdd>(owner, "Add", QObject::tr("Add"), QKeySequence(Qt::Key_Insert)),
      MakeAction<ooDelete>(owner, "Del", QObject::tr("Delete"), QKeySequence(Qt::Key_Delete)),
      MakeAction<ooSave>(owner, "Save", QObject::tr("Save as"), {}),
      MakeAction<ooLoad>(owner, "Load", QObject::tr("Load from file"), {}),
      MakeAction<ooMoveUp>(owner, "MoveUp", QObject::tr("Move up"),
                           QKeySequence(Qt::ALT | Qt::Key_Up)),
      MakeAction<ooMoveDown>(owner, "MoveDown", QObject::tr("Move down"),
                             QKeySequence(Qt::ALT | Qt::Key_Down)),
      MakeAction<ooMakeDefault>(owner, "MakeDef", QObject::tr("Set default"), {}),
      MakeAction<ooProperties>(owner, "Property", QObject::tr("Property"),
                               QKeySequence(Qt::ALT | Qt::Key_Return)),
  };
}

TOrderButtons::TOrderButtons(TOrderListBox* listBox, QWidget* parent)
    : QGroupBox(parent), ListBox_(listBox) {
  // Group buttons are updated whenever the box's lines or selection change.
  if (listBox) connect(listBox, &TOrderListBox::StateChanged, this, &TOrderButtons::UpdateButtons);
}

QPushButton* TOrderButtons::AddButton(TOrderOperation operation, const QString& caption) {
  TGlobDataModule* module = MainDataModule();
  if (!module) return nullptr;
  TOrderListAction* action = nullptr;
  for (QAction* candidate : module->ActionList()) {
    auto* listAction = qobject_cast<TOrderListAction*>(candidate);
    if (listAction && listAction->Operation() == operation) {
      action = listAction;
      break;
    }
  }
  if (!action) return nullptr;
  // A button without its own caption starts with the action's text.
  auto* button = new QPushButton(caption.isEmpty() ? action->text() : caption, this);
  button->setObjectName(action->objectName());
  // The group's box, not the focused control, is what the button acts on.
  connect(button, &QPushButton::clicked, action,
          [action, button] { ActionRouter().Execute(action, button); });
  // Only buttons without their own caption follow later text changes of the action.
  if (caption.isEmpty())
    connect(action, &QAction::changed, button,
            [action, button] { button->setText(action->text()); });
  Buttons_.push_back(button);
  Actions_.push_back(action);
  UpdateButtons();
  return button;
}

void TOrderButtons::UpdateButtons() {
  // Buttons_ and Actions_ grow together in AddButton, so index k pairs them. Without a box, a
  // default state is applied.
  for (std::size_t k = 0; k < Buttons_.size(); ++k) {
    const TOrderActionState state =
        ListBox_ ? OrderActionState(*ListBox_, Actions_[k]->Operation(), ListBox_->Selected())
                 : TOrderActionState{};
    Buttons_[k]->setVisible(state.Visible);
    Buttons_[k]->setEnabled(state.Enabled);
  }
}

void TOrderButtons::SetVertical(bool vertical) {
  if (vertical == Vertical_) return;
  Vertical_ = vertical;
  // Rearranging is skipped while the stored metrics have no positive R. The new direction still
  // takes effect at the next Arrange.
  if (Metrics_.R > 0) Arrange(Metrics_);
}

void TOrderButtons::Arrange(const TLayoutMetrics& metrics) {
  Metrics_ = metrics;
  if (Buttons_.empty()) return;
  int captionWidth = 0;
  for (QPushButton* button : Buttons_)
    captionWidth = std::max(captionWidth, button->fontMetrics().horizontalAdvance(button->text()));
  const QRect client = contentsRect();
  const TOrderButtonsLayout layout =
      ArrangeOrderButtons({client.left(), client.top(), client.width(), client.height()},
                          static_cast<int>(Buttons_.size()), captionWidth, Vertical_, metrics);
  // The frame is kept by adding back the difference between the widget's size and its contents
  // rectangle.
  resize(layout.Client.Width + width() - client.width(),
         layout.Client.Height + height() - client.height());
  for (std::size_t k = 0; k < Buttons_.size(); ++k) {
    const TLayoutRect& place = layout.Buttons[k];
    Buttons_[k]->setGeometry(place.Left, place.Top, place.Width, place.Height);
  }
}

}  // namespace quenby
