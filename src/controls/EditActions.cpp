/*
 * Builds the nine edit actions, each named, captioned and keyed, and each disabled until the
 * router finds a target. All lists them in Edit-menu order, and AddEditMenuItems adds that list to
 * a menu, leaving Delete out when asked.
 */
#include "controls/EditActions.h"

#include <QMenu>

namespace quenby {

namespace {

template <class T>
T* Make(QObject* owner, const char* name, const QString& caption, const QKeySequence& keys,
        TShortcutScope scope) {
  auto* action = new T(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(keys);
  // Window scope makes the keys live anywhere in the window. WidgetShortcut keeps the keys shown
  // in menus but live only in their own widget, so a second set never clashes with the window's
  // set.
  action->setShortcutContext(scope == TShortcutScope::Window ? Qt::WindowShortcut
                                                             : Qt::WidgetShortcut);
  action->setEnabled(false);  // until the router finds a target
  return action;
}

}  // namespace

// This order is the menu order, since AddEditMenuItems adds the actions as listed.
std::vector<TRoutedAction*> TEditActions::All() const {
  return {Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, Find, SearchAgain};
}

TEditActions MakeEditActions(QObject* owner, TShortcutScope scope) {
  TEditActions a{};
  a.Undo = Make<TAEditUndo>(owner, "AEditUndo", QObject::tr("Undo"), QKeySequence::Undo, scope);
  // Redo's key comes from a translatable text (Ctrl+Shift+Z), not a standard key sequence.
  a.Redo = Make<TAEditRedo>(owner, "AEditRedo", QObject::tr("Redo"),
                            QKeySequence(QObject::tr("Ctrl+Shift+Z")), scope);
  a.Cut = Make<TAEditCut>(owner, "AEditCut", QObject::tr("Cut"), QKeySequence::Cut, scope);
  a.Copy = Make<TAEditCopy>(owner, "AEditCopy", QObject::tr("Copy"), QKeySequence::Copy, scope);
  a.Paste =
      Make<TAEditPaste>(owner, "AEditPaste", QObject::tr("Paste"), QKeySequence::Paste, scope);
  a.Delete = Make<TAEditDelete>(owner, "AEditDelete", QObject::tr("Delete"),
                                QKeySequence(Qt::Key_Delete), scope);
  a.SelectAll = Make<TAEditSelectAll>(owner, "AEditSelectAll", QObject::tr("Select All"),
                                      QKeySequence::SelectAll, scope);
  a.Find = Make<TAEditFind>(owner, "AEditFind", QObject::tr("Find..."), QKeySequence::Find, scope);
  a.SearchAgain = Make<TAEditSearchAgain>(owner, "AEditSearchAgain", QObject::tr("Search again"),
                                          QKeySequence(Qt::Key_F3), scope);
  return a;
}

void AddEditMenuItems(QMenu* menu, const TEditActions& actions, bool withDelete) {
  // Delete is found by pointer, so only this set's own Delete action is left out.
  for (TRoutedAction* action : actions.All())
    if (withDelete || action != actions.Delete) menu->addAction(action);
}

}  // namespace quenby
