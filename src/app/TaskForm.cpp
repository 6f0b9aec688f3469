/*
 * Base window for every task window. The constructor registers the window with the manager and the
 * destructor unregisters it, so the manager's list matches the windows that exist. ConnectMenus
 * finds actions, the toolbar and the status bar by object name, so it works only after those
 * children exist. Until then it applies the stored show flags, which the setters keep in fields. A
 * status update after the status bar is shown or hidden is posted as an event and handled in
 * event().
 */
#include "app/TaskForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QStatusBar>
#include <QToolBar>

#include "app/ManagerForm.h"
#include "model/ItemsView.h"

namespace quenby {

TTaskForm::TTaskForm(TManagerForm& manager) : QMainWindow(nullptr), Manager_(manager) {
  // Parentless: each task window has its own task bar entry; closing frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  // With no parent, the window does not inherit the manager's font, so it copies it here.
  setFont(manager.font());
  Manager_.Register(this);
}

TTaskForm::~TTaskForm() {
  Manager_.Unregister(this);
}

void TTaskForm::ConnectMenus() {
  // Each action is optional; a window without one simply skips its connection.
  if (auto* item = findChild<QAction*>(QStringLiteral("mSaveWindowsAndExit")))
    connect(item, &QAction::triggered, &Manager_, &TManagerForm::SaveWindowsAndExit);
  if (auto* item = findChild<QAction*>(QStringLiteral("mExit")))
    connect(item, &QAction::triggered, this, &QWidget::close);
  if (auto* item = findChild<QAction*>(QStringLiteral("mFont")))
    connect(item, &QAction::triggered, this, &TTaskForm::ChooseFont);
  // Applies the flags stored before the bars existed.
  SetShowToolbar(ShowToolbar_);
  if (QStatusBar* bar = StatusBar()) bar->setVisible(ShowStatusBar_);
  FitStatusBar();
}

void TTaskForm::ChooseFont() {
  bool confirmed = false;
  QFont chosen = QFontDialog::getFont(&confirmed, font(), this);
  if (!confirmed) return;
  // Only family and size are kept; pointSize() is -1 for pixel-sized fonts.
  Manager_.SetFontName(chosen.family());
  // pointSizeF rounded, example 10.5 gives 11; a pixel-sized font gives -1 here too.
  Manager_.SetFontSize(qRound(chosen.pointSizeF()));
  // Written at once, as the option dialogs' OK is.
  Manager_.SaveWindows();
}

int StatusBarHeight(int fontPointSize) {
  // Rounds 21/8 of the point size to the nearest whole number: size 8 gives (168+4)/8 = 21, and
  // size 10 gives 214/8 = 26.
  return (21 * fontPointSize + 4) / 8;
}

QToolBar* TTaskForm::ToolBar() const {
  return findChild<QToolBar*>(QStringLiteral("ToolBar"));
}

QStatusBar* TTaskForm::StatusBar() const {
  return findChild<QStatusBar*>(QStringLiteral("StatusBar"));
}

void TTaskForm::SetShowToolbar(bool show) {
  ShowToolbar_ = show;
  if (QToolBar* bar = ToolBar()) bar->setVisible(show);
}

void TTaskForm::SetShowStatusBar(bool show) {
  ShowStatusBar_ = show;
  if (QStatusBar* bar = StatusBar()) bar->setVisible(show);
  // Posted, not called, so UpdateStatus runs from the event loop after the visibility change has
  // been handled.
  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_UPDATE_STATUS)));
}

void TTaskForm::FitStatusBar() {
  if (QStatusBar* bar = StatusBar())
    bar->setFixedHeight(StatusBarHeight(qRound(font().pointSizeF())));
}

bool TTaskForm::event(QEvent* event) {
  if (event->type() == static_cast<QEvent::Type>(WM_UPDATE_STATUS)) {
    UpdateStatus();
    return true;
  }
  return QMainWindow::event(event);
}

void TTaskForm::changeEvent(QEvent* event) {
  // A new font changes the status bar's fixed height to match it.
  if (event->type() == QEvent::FontChange) FitStatusBar();
  QMainWindow::changeEvent(event);
}

void TTaskForm::closeEvent(QCloseEvent* event) {
  // The manager hears of the close before the base class handles it.
  Manager_.WindowClosing(this);
  QMainWindow::closeEvent(event);
}

}  // namespace quenby
