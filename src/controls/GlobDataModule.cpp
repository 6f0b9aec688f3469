/*
 * Keeps the process's main data module, its list of actions and the pop-ups it offers to controls.
 * The first module built becomes the main one. Each added action is routed by the action router
 * and leaves the list when it is destroyed.
 */
#include "controls/GlobDataModule.h"

#include <QAction>
#include <QMenu>

namespace quenby {

namespace {
TGlobDataModule* MainModule = nullptr;  // GUI thread only
}  // namespace

TGlobDataModule::TGlobDataModule(QObject* parent) : QObject(parent) {
  // Later modules do not replace the first one.
  if (!MainModule) MainModule = this;
}

TGlobDataModule::~TGlobDataModule() {
  // Only the main module clears the pointer, so another module's destruction leaves it set.
  if (MainModule == this) MainModule = nullptr;
}

void TGlobDataModule::AddAction(QAction* action) {
  Actions_.push_back(action);
  // The pointer leaves the list when the action dies. Connected with this as context, the lambda
  // does not outlive the module.
  connect(action, &QObject::destroyed, this, [this, action] { std::erase(Actions_, action); });
  ActionRouter().AddAction(action);
}

TGlobDataModule* MainDataModule() {
  return MainModule;
}

namespace {

bool PopupFor(QMenu* (TGlobDataModule::*menuOf)() const, QWidget* control,
              const QPoint& globalPos) {
  // The member pointer chooses the menu. No module, or a module that does not override the menu,
  // gives null and nothing is shown.
  QMenu* menu = MainModule ? (MainModule->*menuOf)() : nullptr;
  if (!menu) return false;
  ActionRouter().Popup(menu, control, globalPos);
  return true;
}

}  // namespace

bool PopupTextEditFor(QWidget* control, const QPoint& globalPos) {
  return PopupFor(&TGlobDataModule::PopupTextEdit, control, globalPos);
}

bool PopupListboxFor(QWidget* control, const QPoint& globalPos) {
  return PopupFor(&TGlobDataModule::PopupListbox, control, globalPos);
}

}  // namespace quenby
