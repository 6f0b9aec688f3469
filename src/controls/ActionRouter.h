#pragma once
// The one router of the program's shared actions. For every action added,
// it finds the target control (the control a context menu was opened for
// while that menu is open, else the focused control of the active window),
// updates the action's enabled and visible state on every focus change,
// before every attached menu shows, when a control says its answers changed
// (UpdateActions) and on a short timer, and resolves the target again when
// the action fires.
//
// Routed actions (EditActions.h) decide themselves whether they take a
// target; any other action goes to the nearest IActionTarget from the
// focused control up, which decides.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace quenby {

class IActionTarget {
 public:
  virtual ~IActionTarget() = default;
  // True when the control executed (or updated) the action.
  virtual bool ExecuteAction(QAction* action) = 0;
  virtual bool UpdateAction(QAction* action) = 0;
};

class TActionRouter : public QObject {
  Q_OBJECT

 public:
  explicit TActionRouter(QObject* parent = nullptr);

  // The action is routed until it is destroyed.
  void AddAction(QAction* action);
  // The menu's actions are updated each time before it shows.
  void AddMenu(QMenu* menu);

  // The control the actions work on now; may be null.
  QWidget* Target() const;
  // With the target given: tests need no focus.
  void UpdateActions(QObject* target);
  bool Execute(QAction* action, QObject* target);
  void UpdateActions();

  // Shows menu at pos for target: while it is open the actions work on
  // target, whatever has the focus.
  void Popup(QMenu* menu, QWidget* target, const QPoint& globalPos);

 private:
  void FocusChanged(QWidget* now);
  void Update(QAction* action, QObject* target);

  std::vector<QAction*> Actions_;
  QPointer<QWidget> ContextTarget_;
  // The last focused control that is not a menu: opening the menu bar by
  // keyboard moves the focus to the bar itself.
  QPointer<QWidget> LastFocus_;
  QTimer Timer_;
};

// The program's router, made on first use on the GUI thread and freed
// with the application object.
TActionRouter& ActionRouter();

}  // namespace quenby
