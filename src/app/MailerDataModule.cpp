#include "app/MailerDataModule.h"

#include <QAction>
#include <QMenu>

#include "controls/OrderList.h"

namespace quenby {

TMailerDataModule::TMailerDataModule() {
  setObjectName(QStringLiteral("MailerDataModule"));
  // The ordered list box's actions, in the order of their menu; the
  // router gives them the box that has the focus or the menu.
  PopupListbox_ = std::make_unique<QMenu>();
  PopupListbox_->setObjectName(QStringLiteral("PopupListbox"));
  for (TOrderListAction* action : MakeOrderListActions(this)) {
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
