#pragma once
// The data module base: the process's action list and shared pop-up
// menus, one per process, owned by the options. Its actions go through
// the action router to the focused control.

#include <QObject>
#include <vector>

#include "controls/ActionRouter.h"
#include "settings/Options.h"

class QAction;
class QMenu;

namespace quenby {

class TGlobDataModule : public QObject, public TOptionsCompanion {
  Q_OBJECT

 public:
  explicit TGlobDataModule(QObject* parent = nullptr);
  ~TGlobDataModule() override;

  // Adds the action to the module's list and routes it.
  void AddAction(QAction* action);
  const std::vector<QAction*>& ActionList() const { return Actions_; }
  // The first action of the list that is a T or derives from it.
  template <class T>
  T* FindAction() const {
    for (QAction* action : Actions_)
      if (auto* found = dynamic_cast<T*>(action)) return found;
    return nullptr;
  }

  // The context menus of text controls and of ordered list boxes; none in
  // the base.
  virtual QMenu* PopupTextEdit() const { return nullptr; }
  virtual QMenu* PopupListbox() const { return nullptr; }

 private:
  std::vector<QAction*> Actions_;
};

// The program's data module while one exists, else null. GUI thread.
TGlobDataModule* MainDataModule();

// The first action of the main data module's list that is a T; null
// without a module.
template <class T>
T* FindAction() {
  TGlobDataModule* module = MainDataModule();
  return module ? module->FindAction<T>() : nullptr;
}

// Shows the data module's text context menu for control at globalPos;
// false when there is none to show.
bool PopupTextEditFor(QWidget* control, const QPoint& globalPos);
// The same with the ordered list boxes' menu.
bool PopupListboxFor(QWidget* control, const QPoint& globalPos);

}  // namespace quenby
