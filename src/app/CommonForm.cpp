#include "app/CommonForm.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>

#include "app/HelpLinks.h"
#include "app/MailerApp.h"
#include "app/MesgPane.h"
#include "controls/AboutBox.h"
#include "controls/FileError.h"
#include "controls/ItemsEvents.h"
#include "controls/MenuTranslation.h"
#include "controls/MessageForm.h"
#include "model/FastMemoryStream.h"
#include "model/mail/MesgItems.h"
#include "platform/Version.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"

namespace quenby {

QString CaretPanelText(int line, int column) {
  return QString::asprintf("%6d:%3d", line, column);
}

TCommonForm::TCommonForm(TManagerForm& manager) : TTaskForm(manager) {
  Panel0_ = new QLabel(this);
  Panel0_->setObjectName(QStringLiteral("StatusPanel0"));
  Panel1_ = new QLabel(this);
  Panel1_->setObjectName(QStringLiteral("StatusPanel1"));
  Panel1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->addWidget(Panel0_, 1);
  statusBar()->addPermanentWidget(Panel1_);
}

void TCommonForm::InitCommonMenus() {
  TranslateMenu(menuBar());
  ConnectMenus();
  if (auto* item = findChild<QAction*>(QStringLiteral("mAbout")))
    connect(item, &QAction::triggered, this, &TCommonForm::ShowAbout);
  const auto address = [this](const char* name, auto url) {
    if (auto* item = findChild<QAction*>(QString::fromLatin1(name)))
      connect(item, &QAction::triggered, this, [url] { OpenAddress(url()); });
  };
  address("mHelpContext", [] { return HelpPageUrl(); });
  address("mWebSite", [] { return WebSiteUrl(); });
  address("mSupport", [] { return SupportMailUrl(QString::fromStdString(ProgramVersion())); });
}

void OpenAddress(const QUrl& url) {
  // The desktop says only whether it found a program for the address.
  if (!OpenUrlHandler()(url))
    ShowError(ToQString(FormatText(LangText(lang::mesg_expl::CannotOpenAddress),
                                   {TFormatArg(url.toString().toStdString())})));
}

std::function<bool(const QUrl&)>& OpenUrlHandler() {
  static std::function<bool(const QUrl&)> handler = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return handler;
}

void TCommonForm::UpdateStatusBar() {
  UpdateCaretPanel();
}

void TCommonForm::UpdateCaretPanel() {
  QWidget* focus = focusWidget();
  QTextCursor cursor;
  if (auto* line = qobject_cast<QLineEdit*>(focus); line && ShowStatusBar()) {
    Panel1_->setText(CaretPanelText(1, line->cursorPosition() + 1));
    return;
  }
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
  Panel1_->setText(CaretPanelText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}

void TCommonForm::customEvent(QEvent* event) {
  if (event->type() == EventType(WM_UPDATE_CARET))
    UpdateCaretPanel();
  else
    TTaskForm::customEvent(event);
}

void TCommonForm::ActiveControlChanged(QWidget* control) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, &TCommonForm::UpdateCaretPanel,
            Qt::UniqueConnection);
  else if (auto* rich = qobject_cast<QTextEdit*>(control))
    connect(rich, &QTextEdit::cursorPositionChanged, this, &TCommonForm::UpdateCaretPanel,
            Qt::UniqueConnection);
  UpdateCaretPanel();
}

bool TCommonForm::ShowItemInPane(TMesgItem* item, IMesgPane* pane) {
  if (!item || !pane) return true;
  TMimeMessage message;
  std::string stored;
  try {
    TFastMemoryStream bytes;
    item->SaveToStream(bytes);
    stored = bytes.ToString();
    item->LoadMessage(message, false);
  } catch (...) {
    // The file is gone or the store changed: said, and the item stays unseen.
    ShowFailure(std::current_exception());
    return false;
  }
  pane->LoadMesg(message, std::move(stored));
  item->BeginWrite();
  item->Flags |= mfSeen;
  // The list read the headers only; the whole message settles the flag.
  if (MesgHasAttachments(&message))
    item->Flags |= mfAttachment;
  else
    item->Flags &= ~mfAttachment;
  item->EndWrite();
  return true;
}

void TCommonForm::ShowAbout() {
  ShowAboutBox(this);
}

}  // namespace quenby
