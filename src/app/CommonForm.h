#pragma once
// The base of the mail windows: the shared menus (options, filters, help,
// About), the translated main menu, the status bar's caret panel, and
// showing a message item in a message pane.

#include <QKeySequence>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

#include "app/TaskForm.h"

class QAction;
class QMenu;

namespace quenby {

class IMesgPane;
class TMesgItem;
class TOptions;

// Panel text: the line right-aligned in six places, a colon, the column
// in three (both counted from 1).
QString CaretPanelText(int line, int column);

// Hands an address (a page, a file, a "mailto:") to the desktop; says so
// when no program takes it.
void OpenAddress(const QUrl& url);
// What OpenAddress calls; tests replace it.
std::function<bool(const QUrl&)>& OpenUrlHandler();

class TCommonForm : public TTaskForm {
  Q_OBJECT

 public:
  explicit TCommonForm(TManagerForm& manager);

  // Parses the item's stored message into the pane and marks the item seen.
  // A message that cannot be read is reported and stays unseen; false then.
  // Nothing (true) when either is missing.
  static bool ShowItemInPane(TMesgItem* item, IMesgPane* pane);

  virtual void UpdateStatusBar();
  void UpdateCaretPanel();
  // Enables the window's own actions for its state; run before a menu shows.
  virtual void UpdateActions() {}

  QLabel* StatusPanel(int index) const { return index == 0 ? Panel0_ : Panel1_; }
  void ActiveControlChanged(QWidget* control) override;

 protected:
  // WM_UPDATE_CARET from a text control: the caret panel follows it.
  void customEvent(QEvent* event) override;
  // Once the derived window's menus exist: translates them and connects
  // the shared items it finds by name.
  void InitCommonMenus();
  // A menu of the menu bar (parent null) or a submenu, named for its
  // caption in the language file's "Menu" section.
  QMenu* AddMenu(QMenu* parent, const char* name);
  QAction* AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut = {},
                     bool enabled = true);
  // The window's own set of the nine edit actions, which holds the live
  // shortcuts, routed to the focused control.
  void AddEditMenu();
  // Options (main, the advertisement filters, which propose the text
  // selected in pane(), and the font), Window and Help.
  void AddOptionsWindowHelpMenus(TOptions* options, std::function<IMesgPane*()> pane);
  void UpdateStatus() override { UpdateStatusBar(); }
  // After a dialog's OK: the options file is written at once, so a crash
  // later in the session does not lose the change.
  void SaveIf(bool changed);

 private:
  void ShowAbout();

  QLabel* Panel0_ = nullptr;
  QLabel* Panel1_ = nullptr;
};

}  // namespace quenby
