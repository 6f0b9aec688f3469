/*
 * Routes shared actions to the control they concern at the moment. The constructor listens to
 * application focus changes and runs a timer that updates every action while a window of the
 * application is active. AddAction connects an action's trigger to Execute on the current Target
 * and drops the action from the list once it is destroyed. A routed action judges the target
 * itself; any other action is decided by the nearest IActionTarget from the target up, within its
 * window.
 */
#include "controls/ActionRouter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "controls/EditActions.h"

namespace quenby {

namespace {

// Often enough that an enabled state never lags behind what the user sees,
// rarely enough to cost nothing: a query is a few reads.
constexpr int kUpdateIntervalMs = 200;

IActionTarget* ActionTargetOf(QObject* object) {
  for (; object; object = object->parent()) {
    if (auto* target = dynamic_cast<IActionTarget*>(object)) return target;
    // The window itself is still asked, but the walk stops there, so a handler in an owning window
    // never takes actions for a control in a dialog.
    if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) break;
  }
  return nullptr;
}

bool IsMenu(const QWidget* widget) {
  return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

}  // namespace

TActionRouter::TActionRouter(QObject* parent) : QObject(parent) {
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FocusChanged(now); });
  Timer_.setInterval(kUpdateIntervalMs);
  connect(&Timer_, &QTimer::timeout, this, [this] {
    // No updates while no window of the application is active.
    if (QApplication::activeWindow()) UpdateActions();
  });
}

void TActionRouter::AddAction(QAction* action) {
  Actions_.push_back(action);
  connect(action, &QAction::triggered, this, [this, action] { Execute(action, Target()); });
  connect(action, &QObject::destroyed, this, [this, action] { std::erase(Actions_, action); });
  // The timer starts with the first action added.
  if (!Timer_.isActive()) Timer_.start();
  // Sets the new action's state at once instead of waiting up to 200 ms for the timer.
  Update(action, Target());
}

void TActionRouter::AddMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TActionRouter::FocusChanged(QWidget* now) {
  // Focus moving to a menu or menu bar is not remembered, so Target can fall back to the control
  // focused before it.
  if (now && !IsMenu(now)) LastFocus_ = now;
  UpdateActions();
}

QWidget* TActionRouter::Target() const {
  if (ContextTarget_) return ContextTarget_;
  QWidget* focus = QApplication::focusWidget();
  if (focus && IsMenu(focus))
    return LastFocus_ && LastFocus_->window() == focus->window() ? LastFocus_.data() : nullptr;
  return focus;
}

void TActionRouter::Update(QAction* action, QObject* target) {
  if (auto* routed = qobject_cast<TRoutedAction*>(action)) {
    // Undo and redo take even no target: they hide.
    if (routed->HandlesTarget(target))
      routed->UpdateTarget(target);
    else
      routed->setEnabled(false);
    return;
  }
  IActionTarget* handler = ActionTargetOf(target);
  // No handler, or a handler that does not update the action, leaves it disabled.
  if (!handler || !handler->UpdateAction(action)) action->setEnabled(false);
}

void TActionRouter::UpdateActions() {
  UpdateActions(Target());
}

void TActionRouter::UpdateActions(QObject* target) {
  for (QAction* action : Actions_) Update(action, target);
}

bool TActionRouter::Execute(QAction* action, QObject* target) {
  if (auto* routed = qobject_cast<TRoutedAction*>(action)) {
    if (!routed->HandlesTarget(target)) return false;
    routed->ExecuteTarget(target);
    return true;
  }
  IActionTarget* handler = ActionTargetOf(target);
  return handler && handler->ExecuteAction(action);
}

void TActionRouter::Popup(QMenu* menu, QWidget* target, const QPoint& globalPos) {
  // The chosen item fires inside exec, before it returns.
  ContextTarget_ = target;
  UpdateActions();
  menu->exec(globalPos);
  // Cleared after exec returns, then updated again so the actions follow the focus once more.
  ContextTarget_ = nullptr;
  UpdateActions();
}

TActionRouter& ActionRouter() {
  static QPointer<TActionRouter> router;
  if (!router) router = new TActionRouter(qApp);
  return *router;
}

}  // namespace quenby
