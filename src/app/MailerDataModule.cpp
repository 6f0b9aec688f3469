#include "app/MailerDataModule.h"

#include <QAction>
#include <QMenu>

namespace quenby {

namespace {

struct TListBoxAction {
  const char* Suffix;
  const char* Caption;
  QKeySequence Keys;
};

}  // namespace

TMailerDataModule::TMailerDataModule() {
  setObjectName(QStringLiteral("MailerDataModule"));
  // The ordered list box's actions go to the list box that has the focus
  // (it takes them as an IActionTarget); the menu lists them in this order.
  const TListBoxAction listBoxActions[] = {
      {"Add", QT_TR_NOOP("Add"), QKeySequence(Qt::Key_Insert)},
      {"Del", QT_TR_NOOP("Delete"), QKeySequence(Qt::Key_Delete)},
      {"Save", QT_TR_NOOP("Save as"), {}},
      {"Load", QT_TR_NOOP("Load from file"), {}},
      {"MoveUp", QT_TR_NOOP("Move up"), QKeySequence(Qt::ALT | Qt::Key_Up)},
      {"MoveDown", QT_TR_NOOP("Move down"), QKeySequence(Qt::ALT | Qt::Key_Down)},
      {"MakeDef", QT_TR_NOOP("Set default"), {}},
      {"Property", QT_TR_NOOP("Property"), QKeySequence(Qt::ALT | Qt::Key_Return)},
  };
  PopupListbox_ = std::make_unique<QMenu>();
  PopupListbox_->setObjectName(QStringLiteral("PopupListbox"));
  for (const TListBoxAction& entry : listBoxActions) {
    auto* action = new QAction(tr(entry.Caption), this);
    action->setObjectName(QStringLiteral("AListBox") + QLatin1String(entry.Suffix));
    action->setShortcut(entry.Keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    AddAction(action);
    PopupListbox_->addAction(action);
  }
  ActionRouter().AddMenu(PopupListbox_.get());

  EditActions_ = MakeEditActions(this, TShortcutScope::WidgetShortcuts);
  for (QAction* action : EditActions_.All()) AddAction(action);
  PopupTextEdit_ = std::make_unique<QMenu>();
  PopupTextEdit_->setObjectName(QStringLiteral("PopupTextEdit"));
  AddEditMenuItems(PopupTextEdit_.get(), EditActions_, false);
  ActionRouter().AddMenu(PopupTextEdit_.get());
}

TMailerDataModule::~TMailerDataModule() = default;

}  // namespace quenby
