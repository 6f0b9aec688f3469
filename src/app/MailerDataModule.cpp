#include "app/MailerDataModule.h"

#include <QAction>
#include <QMenu>

#include "app/DropVirtualMesgs.h"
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

  VirtualDrop_ = std::make_unique<TVirtualDrop>();
  SetMesgDragService(VirtualDrop_.get());
}

TMailerDataModule::~TMailerDataModule() {
  SetMesgDragService(nullptr);
}

}  // namespace quenby
