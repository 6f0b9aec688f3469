#pragma once
// The main data module, one per process, made by the options at start-up:
// the shared action list (the ordered list box's actions and one set of
// the edit actions), the pop-up menus of text controls and list boxes, and
// the drag-and-drop service of the message lists.
// Its edit actions show their keys in the menus without taking them: each
// window's own set holds the live shortcuts.

#include <memory>

#include "controls/EditActions.h"
#include "controls/GlobDataModule.h"

class QMenu;

namespace quenby {

class TVirtualDrop;

class TMailerDataModule : public TGlobDataModule {
  Q_OBJECT

 public:
  TMailerDataModule();
  ~TMailerDataModule() override;

  QMenu* PopupTextEdit() const override { return PopupTextEdit_.get(); }
  QMenu* PopupListbox() const override { return PopupListbox_.get(); }
  const TEditActions& EditActions() const { return EditActions_; }

 private:
  TEditActions EditActions_{};
  std::unique_ptr<QMenu> PopupTextEdit_;
  std::unique_ptr<QMenu> PopupListbox_;
  std::unique_ptr<TVirtualDrop> VirtualDrop_;
};

}  // namespace quenby
