#pragma once
// The edit actions: undo, redo, cut, copy, paste, delete, select all, find
// and search again. Each asks its target for one command interface,
// enables itself from the interface's query and runs its command. The
// router (ActionRouter.h) picks the target: the focused control, or the
// control a context menu was opened for.

#include <QAction>
#include <vector>

#include "controls/EditCommands.h"

class QMenu;

namespace quenby {

// An action the router updates and executes against a target control.
class TRoutedAction : public QAction {
  Q_OBJECT

 public:
  using QAction::QAction;
  // Whether the action works on target; the router asks before updating
  // or executing, and disables the action for a target it does not take.
  virtual bool HandlesTarget(QObject* target) const = 0;
  virtual void UpdateTarget(QObject* target) = 0;
  virtual void ExecuteTarget(QObject* target) = 0;
};

// Actions over IEditCommands.
class TAEditAction : public TRoutedAction {
  Q_OBJECT

 public:
  using TRoutedAction::TRoutedAction;
  bool HandlesTarget(QObject* target) const override {
    return dynamic_cast<IEditCommands*>(target) != nullptr;
  }
  void UpdateTarget(QObject* target) override { setEnabled(Query(Commands(target))); }
  void ExecuteTarget(QObject* target) override { Run(Commands(target)); }

 protected:
  virtual bool Query(IEditCommands& commands) const = 0;
  virtual void Run(IEditCommands& commands) const = 0;

 private:
  static IEditCommands& Commands(QObject* target) { return *dynamic_cast<IEditCommands*>(target); }
};

template <bool (IEditCommands::*Can)(), void (IEditCommands::*Do)()>
class TEditCommandAction : public TAEditAction {
 public:
  using TAEditAction::TAEditAction;

 protected:
  bool Query(IEditCommands& commands) const override { return (commands.*Can)(); }
  void Run(IEditCommands& commands) const override { (commands.*Do)(); }
};

using TAEditCut = TEditCommandAction<&IEditCommands::CanCut, &IEditCommands::Cut>;
using TAEditCopy = TEditCommandAction<&IEditCommands::CanCopy, &IEditCommands::Copy>;
using TAEditPaste = TEditCommandAction<&IEditCommands::CanPaste, &IEditCommands::Paste>;
using TAEditSelectAll = TEditCommandAction<&IEditCommands::CanSelectAll, &IEditCommands::SelectAll>;
using TAEditDelete = TEditCommandAction<&IEditCommands::CanDelete, &IEditCommands::Delete>;

// Undo and redo take every target: one without IUndoCommands hides them.
template <bool (IUndoCommands::*Can)(), void (IUndoCommands::*Do)()>
class TUndoCommandAction : public TRoutedAction {
 public:
  using TRoutedAction::TRoutedAction;
  bool HandlesTarget(QObject*) const override { return true; }
  void UpdateTarget(QObject* target) override {
    auto* commands = dynamic_cast<IUndoCommands*>(target);
    setVisible(commands != nullptr);
    setEnabled(commands && (commands->*Can)());
  }
  void ExecuteTarget(QObject* target) override {
    if (auto* commands = dynamic_cast<IUndoCommands*>(target)) (commands->*Do)();
  }
};

using TAEditUndo = TUndoCommandAction<&IUndoCommands::CanUndo, &IUndoCommands::Undo>;
using TAEditRedo = TUndoCommandAction<&IUndoCommands::CanRedo, &IUndoCommands::Redo>;

// Actions over IFindCommands; both are enabled by CanSearch.
class TAFindReplace : public TRoutedAction {
  Q_OBJECT

 public:
  using TRoutedAction::TRoutedAction;
  bool HandlesTarget(QObject* target) const override {
    return dynamic_cast<IFindCommands*>(target) != nullptr;
  }
  void UpdateTarget(QObject* target) override {
    setEnabled(dynamic_cast<IFindCommands*>(target)->CanSearch());
  }
  void ExecuteTarget(QObject* target) override { Run(*dynamic_cast<IFindCommands*>(target)); }

 protected:
  virtual void Run(IFindCommands& commands) const = 0;
};

template <void (IFindCommands::*Do)()>
class TFindCommandAction : public TAFindReplace {
 public:
  using TAFindReplace::TAFindReplace;

 protected:
  void Run(IFindCommands& commands) const override { (commands.*Do)(); }
};

using TAEditFind = TFindCommandAction<&IFindCommands::Find>;
using TAEditSearchAgain = TFindCommandAction<&IFindCommands::FindNext>;

// One set of the nine actions, children of their owner, named AEditUndo …
// AEditSearchAgain, in the order of the Edit menu.
struct TEditActions {
  TAEditUndo* Undo;
  TAEditRedo* Redo;
  TAEditCut* Cut;
  TAEditCopy* Copy;
  TAEditPaste* Paste;
  TAEditDelete* Delete;
  TAEditSelectAll* SelectAll;
  TAEditFind* Find;
  TAEditSearchAgain* SearchAgain;

  std::vector<TRoutedAction*> All() const;
};

// Only one set per window may hold live shortcuts: two actions with the
// same key in one window make Qt fire neither. A set made with
// WidgetShortcuts shows its keys in its menus, but they fire only where
// the menu has the focus.
enum class TShortcutScope { Window, WidgetShortcuts };
TEditActions MakeEditActions(QObject* owner, TShortcutScope scope);

// The Edit menu: all nine. The text context menu: all but delete.
void AddEditMenuItems(QMenu* menu, const TEditActions& actions, bool withDelete);

}  // namespace quenby
