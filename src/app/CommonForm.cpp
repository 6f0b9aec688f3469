/*
 * Implements the shared base of the mail windows. The constructor sets up a hidden tool bar and a
 * status bar with two panels. A derived window adds its menus through AddMenu and AddAction, then
 * calls InitCommonMenus to translate them and connect About and the help addresses by object name.
 * The caret panel follows the focused text control: ActiveControlChanged connects the control's
 * cursor signal, and a WM_UPDATE_CARET event also refreshes the panel. ShowItemInPane reads an
 * item's stored message into a pane, then sets its seen and attachment flags between BeginWrite
 * and EndWrite.
 */
#include "app/CommonForm.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>

#include "app/HelpLinks.h"
#include "app/MailerApp.h"
#include "app/ManagerForm.h"
#include "app/MesgPane.h"
#include "app/OptionsDialog.h"
#include "controls/AboutBox.h"
#include "controls/ActionRouter.h"
#include "controls/AtcOptionsDlg.h"
#include "controls/EditActions.h"
#include "controls/FileError.h"
#include "controls/ItemsEvents.h"
#include "controls/MenuTranslation.h"
#include "controls/MessageForm.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgItems.h"
#include "platform/Version.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "stores/DigestParser.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"

namespace quenby {

namespace {

// The text selected in the message pane, which the add-phrase dialog
// proposes; empty for a pane that is not a text edit.
QString PaneSelection(IMesgPane* pane) {
  // With no pane there is nothing selected, so the proposal is empty.
  if (!pane) return {};
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(pane->Widget()))
    return plain->textCursor().selectedText();
  if (const auto* rich = qobject_cast<const QTextEdit*>(pane->Widget()))
    return rich->textCursor().selectedText();
  return {};
}

}  // namespace

QString CaretPanelText(int line, int column) {
  return QString::asprintf("%6d:%3d", line, column);
}

TCommonForm::TCommonForm(TManagerForm& manager) : TTaskForm(manager) {
  auto* toolBar = addToolBar(QStringLiteral("ToolBar"));
  toolBar->setObjectName(QStringLiteral("ToolBar"));
  toolBar->hide();
  Panel0_ = new QLabel(this);
  Panel0_->setObjectName(QStringLiteral("StatusPanel0"));
  Panel1_ = new QLabel(this);
  Panel1_->setObjectName(QStringLiteral("StatusPanel1"));
  Panel1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  // Panel0_ takes the spare width. Panel1_ is permanent, so temporary status messages do not cover
  // the caret position.
  statusBar()->addWidget(Panel0_, 1);
  statusBar()->addPermanentWidget(Panel1_);
}

void TCommonForm::InitCommonMenus() {
  TranslateMenu(menuBar());
  ConnectMenus();
  // Items are found by object name; an item the derived window did not add is skipped.
  if (auto* item = findChild<QAction*>(QStringLiteral("mAbout")))
    connect(item, &QAction::triggered, this, &TCommonForm::ShowAbout);
  // url is a callable that runs at click time, so the address is built when the item is used.
  const auto address = [this](const char* name, auto url) {
    if (auto* item = findChild<QAction*>(QString::fromLatin1(name)))
      connect(item, &QAction::triggered, this, [url] { OpenAddress(url()); });
  };
  address("mHelpContext", [] { return HelpPageUrl(); });
  address("mWebSite", [] { return WebSiteUrl(); });
  address("mSupport", [] { return SupportMailUrl(QString::fromStdString(ProgramVersion())); });
}

QMenu* TCommonForm::AddMenu(QMenu* parent, const char* name) {
  // The caption stays empty here; translation fills it from the object name.
  QMenu* made = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
  made->setObjectName(QString::fromLatin1(name));
  // UpdateActions runs each time the menu is about to open, so the enabled states match the
  // window's state at that moment.
  connect(made, &QMenu::aboutToShow, this, &TCommonForm::UpdateActions);
  ActionRouter().AddMenu(made);
  return made;
}

QAction* TCommonForm::AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut,
                                bool enabled) {
  // The caption comes from the language file's "Menu" section.
  QAction* action = menu->addAction(QString());
  action->setObjectName(QString::fromLatin1(name));
  // An empty shortcut leaves the action without one.
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  action->setEnabled(enabled);
  return action;
}

void TCommonForm::SaveIf(bool changed) {
  if (changed) Manager().SaveWindows();
}

void TCommonForm::AddEditMenu() {
  QMenu* edit = AddMenu(nullptr, "EditMenu");
  const TEditActions editActions = MakeEditActions(this, TShortcutScope::Window);
  AddEditMenuItems(edit, editActions, true);
  // Each edit action is registered with the router so it acts on whichever control has focus.
  for (QAction* action : editActions.All()) ActionRouter().AddAction(action);
}

void TCommonForm::AddOptionsWindowHelpMenus(TOptions* options, std::function<IMesgPane*()> pane) {
  QMenu* menu = AddMenu(nullptr, "OptionsMenu");
  // With no options these items are added disabled.
  connect(AddAction(menu, "mMainOptions", {}, options != nullptr), &QAction::triggered, this,
          [this, options] { SaveIf(EditOptions(*options)); });
  connect(AddAction(menu, "mFilter", {}, options != nullptr), &QAction::triggered, this,
          [this, options, pane] {
            SaveIf(ShowAtcOptionsDialog(this, *options, PaneSelection(pane())));
          });
  connect(AddAction(menu, "MAddFilter", {}, options != nullptr), &QAction::triggered, this,
          [this, options, pane] { ShowAddAtcDialog(this, *options, PaneSelection(pane())); });
  // Added only for its place and caption; no handler is connected here.
  AddAction(menu, "mFont");

  // Made directly on the menu bar, not through AddMenu, so it is neither routed nor tied to
  // UpdateActions.
  QMenu* window = menuBar()->addMenu(QString());
  window->setObjectName(QStringLiteral("WindowMenu"));

  QMenu* help = AddMenu(nullptr, "HelpMenu");
  AddAction(help, "mHelpContext");
  AddAction(help, "mWebSite");
  AddAction(help, "mSupport");
  AddAction(help, "mAbout");
}

void OpenAddress(const QUrl& url) {
  // The desktop says only whether it found a program for the address.
  if (!OpenUrlHandler()(url))
    ShowError(ToQString(FormatText(LangText(lang::mesg_expl::CannotOpenAddress),
                                   {TFormatArg(url.toString().toStdString())})));
}

std::function<bool(const QUrl&)>& OpenUrlHandler() {
  // Created once on first use. It is returned by reference, so replacing it affects every later
  // OpenAddress.
  static std::function<bool(const QUrl&)> handler = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return handler;
}

void TCommonForm::UpdateStatusBar() {
  // This base shows only the caret panel; derived windows override it to add their own.
  UpdateCaretPanel();
}

void TCommonForm::UpdateCaretPanel() {
  QWidget* focus = focusWidget();
  QTextCursor cursor;
  // A line edit has a single line, and its cursorPosition counts from 0. With the status bar
  // hidden it falls through, and the panel is cleared below.
  if (auto* line = qobject_cast<QLineEdit*>(focus); line && ShowStatusBar()) {
    Panel1_->setText(CaretPanelText(1, line->cursorPosition() + 1));
    return;
  }
  // A default QTextCursor is null, so any other focus widget clears the panel.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(focus))
    cursor = edit->textCursor();
  else if (auto* rich = qobject_cast<QTextEdit*>(focus))
    cursor = rich->textCursor();
  // The line is the paragraph: a wrapped paragraph stays one line, as in
  // the stored message.
  if (!ShowStatusBar() || cursor.isNull()) {
    Panel1_->clear();
    return;
  }
  // blockNumber and positionInBlock count from 0: the start of the third paragraph shows "     3:
  // 1".
  Panel1_->setText(CaretPanelText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}

void TCommonForm::customEvent(QEvent* event) {
  // Events other than the caret update go to the base class.
  if (event->type() == EventType(WM_UPDATE_CARET))
    UpdateCaretPanel();
  else
    TTaskForm::customEvent(event);
}

void TCommonForm::ActiveControlChanged(QWidget* control) {
  // UniqueConnection keeps a control that gains focus again from being connected twice, which
  // would update the panel twice per move.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, &TCommonForm::UpdateCaretPanel,
            Qt::UniqueConnection);
  else if (auto* rich = qobject_cast<QTextEdit*>(control))
    connect(rich, &QTextEdit::cursorPositionChanged, this, &TCommonForm::UpdateCaretPanel,
            Qt::UniqueConnection);
  UpdateCaretPanel();
}

bool TCommonForm::ShowItemInPane(TMesgItem* item, IMesgPane* pane) {
  // Nothing to show is not a failure, so the caller gets true.
  if (!item || !pane) return true;
  TMimeMessage message;
  std::string stored;
  try {
    // The stored bytes and the parse are both inside the try, so a failure of either leaves the
    // item's flags unchanged.
    TFastMemoryStream bytes;
    item->SaveToStream(bytes);
    stored = bytes.ToString();
    item->LoadMessage(message, false);
  } catch (...) {
    // The file is gone or the store changed: said, and the item stays unseen.
    ShowFailure(std::current_exception());
    return false;
  }
  // The subject is read between BeginRead and EndRead.
  item->BeginRead();
  // The same rule by which the explorer opens it as a list of its messages.
  const bool digest = IsDigestSubjectText(item->Subject());
  item->EndRead();
  pane->LoadMesg(message, std::move(stored), digest);
  item->BeginWrite();
  // The seen flag is set only after the message was read and loaded.
  item->Flags |= mfSeen;
  // The list read the headers only; the whole message settles the flag.
  if (MesgHasAttachments(&message))
    item->Flags |= mfAttachment;
  else
    item->Flags &= ~mfAttachment;
  // The attachment flag is both set and cleared, so a wrong guess from the headers is corrected
  // either way.
  item->EndWrite();
  return true;
}

void TCommonForm::ShowAbout() {
  ShowAboutBox(this);
}

}  // namespace quenby
