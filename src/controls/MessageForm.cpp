/*
 * Builds and runs the program's own message box: a fixed-size dialog whose icon, wrapped text and
 * row of buttons are placed by LayOutMessage from font measurements. Each button reports a dialog
 * result, and the form also works out a default result for Enter and a cancel result for Escape or
 * closing. MessageDialogPos is the single entry point; the Show and Ask helpers below all go
 * through it. A scripted run can answer without showing anything, either through an answerer set
 * by SetMessageBoxAnswerer or through the QUENBY_MESSAGE_BOX_ANSWER environment variable. The
 * answerer is checked first.
 */
#include "controls/MessageForm.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cstdlib>

#include "controls/MessageLayout.h"

namespace quenby {

namespace {

// Pairs a button's caption key with the dialog result its click returns.
struct TButtonInfo {
  const lang::TLangKey* Key;
  int Result;
};

// The table is indexed by the enum's ordinal, so its order must follow TMsgDlgBtn's declaration
// order. Help maps to mrNone because it never closes the box.
const TButtonInfo& InfoOf(TMsgDlgBtn button) {
  static const TButtonInfo kButtons[] = {
      {&lang::common::Yes, mrYes},       {&lang::common::No, mrNo},
      {&lang::common::Ok, mrOk},         {&lang::common::Cancel, mrCancel},
      {&lang::common::Abort, mrAbort},   {&lang::common::Retry, mrRetry},
      {&lang::common::Ignore, mrIgnore}, {&lang::common::All, mrAll},
      {&lang::common::NoAll, mrNoToAll}, {&lang::common::YesAll, mrYesToAll},
      {&lang::common::Help, mrNone}};
  return kButtons[static_cast<int>(button)];
}

// Custom boxes fall through to the application's display name, since they have no kind of their
// own.
QString CaptionOf(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::Warning: return ToQString(LangText(lang::common::Warning));
    case TMsgDlgType::Error: return ToQString(LangText(lang::common::Error));
    case TMsgDlgType::Information: return ToQString(LangText(lang::common::Information));
    case TMsgDlgType::Confirmation: return ToQString(LangText(lang::common::Confirm));
    case TMsgDlgType::Custom: break;
  }
  return QApplication::applicationDisplayName();
}

// Confirmation and Custom both reach the question icon, but a Custom box never shows an icon
// (HasIcon_ is false for it).
QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::Warning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::Error: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::Information: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

bool Listed(const std::vector<TMsgDlgBtn>& buttons, TMsgDlgBtn button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// Captions carry accelerator marks that are never drawn, so they must not count in widths or
// copied text. For example, "Save && E&xit" becomes "Save & Exit": the literal pair is parked in a
// placeholder, the single marks are removed, and the pair comes back as one "&".
QString WithoutAccelerators(QString text) {
  // "&&" is a literal ampersand; a single "&" marks the accelerator.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// A function-local static is built on first use. While it stays empty, every box is shown to the
// user.
TMessageBoxAnswerer& Answerer() {
  static TMessageBoxAnswerer answerer;
  return answerer;
}

// The environment's answer for scripted runs: "default" or "cancel".
bool EnvironmentAnswer(const TTntMessageForm& form, int& result) {
  // Any value other than "default" or "cancel" counts as no answer, and the box is shown.
  const char* answer = std::getenv("QUENBY_MESSAGE_BOX_ANSWER");
  if (!answer) return false;
  const QLatin1String text(answer);
  if (text == QLatin1String("default"))
    result = form.DefaultResult();
  else if (text == QLatin1String("cancel"))
    result = form.CancelResult();
  else
    return false;
  return true;
}

}  // namespace

// Without a parent the box attaches to the active window, so it stays on top of what the user is
// working in. It takes the parent's font, or else the font Qt uses for message boxes.
TTntMessageForm::TTntMessageForm(const QString& message, TMsgDlgType kind,
                                 const std::vector<TMsgDlgBtn>& buttons, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
  setObjectName(QStringLiteral("MessageForm"));
  const QWidget* main = parentWidget();
  setFont(main ? main->font() : QApplication::font("QMessageBox"));
  setLayoutDirection(QApplication::layoutDirection());
  setWindowTitle(CaptionOf(kind));
  HasIcon_ = kind != TMsgDlgType::Custom;

  const QFontMetrics metrics(font());
  const QScreen* screen = QApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : 800;
  // Text wraps at 100/162 of the screen width, about 62%. A 1920-pixel screen gives about 1185
  // pixels; without a screen, 800 is assumed.
  const int textBox = MulDiv(100, screenWidth, 162);

  MessageLabel_ = new QLabel(this);
  MessageLabel_->setObjectName(QStringLiteral("Message"));
  MessageLabel_->setTextFormat(Qt::PlainText);
  MessageLabel_->setWordWrap(true);
  MessageLabel_->setText(message);
  // Wrapping inside a box that wide and zero high gives the text's natural width and height. This
  // is what the layout starts from.
  const QRect text =
      metrics.boundingRect(QRect(0, 0, textBox, 0), Qt::TextWordWrap | Qt::TextExpandTabs, message);

  int widestButton = 0;
  for (const TMsgDlgBtn button : buttons) {
    auto* push = new QPushButton(ToQString(LangText(*InfoOf(button).Key)), this);
    // With autoDefault off, moving focus does not change which button Qt treats as default; Enter
    // is resolved in keyPressEvent instead.
    push->setAutoDefault(false);
    widestButton =
        std::max(widestButton, metrics.horizontalAdvance(WithoutAccelerators(push->text())));
    Buttons_.emplace_back(button, push);
  }

  TMessageLayoutInput in;
  in.Char = AverageCharSize(metrics);
  in.TextWidth = text.width();
  // The label lays out like the metrics; its own height for that width
  // wins, so no line is ever cut.
  in.TextHeight = std::max(text.height(), MessageLabel_->heightForWidth(text.width()));
  in.Icon = HasIcon_;
  in.Buttons = static_cast<int>(buttons.size());
  in.ButtonTextWidth = widestButton;
  in.CaptionWidth = metrics.horizontalAdvance(windowTitle());
  const TMessageLayout l = LayOutMessage(in);
  // The box cannot be resized, because every child below is placed by absolute geometry taken from
  // this layout.
  setFixedSize(l.ClientWidth, l.ClientHeight);

  if (HasIcon_) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(
        style()->standardIcon(IconOf(kind), nullptr, this).pixmap(kIconSize, kIconSize));
    image->setGeometry(l.HMargin, l.VMargin, kIconSize, kIconSize);
  }
  int left = l.TextLeft;
  // In right-to-left layout the text rectangle is mirrored. For example, a 400-wide client with
  // TextLeft 60 and a 300-wide text gives left = 400 - 60 - 300 = 40.
  if (layoutDirection() == Qt::RightToLeft) left = l.ClientWidth - left - in.TextWidth;
  MessageLabel_->setGeometry(left, l.VMargin, in.TextWidth, in.TextHeight);

  // OK wins, then Yes, then Retry. A Retry/Ignore/Cancel box therefore defaults to Retry, and a
  // Yes/No/Cancel box defaults to Yes.
  DefaultResult_ = Listed(buttons, TMsgDlgBtn::Ok)    ? mrOk
                   : Listed(buttons, TMsgDlgBtn::Yes) ? mrYes
                                                      : mrRetry;
  // Closing the box means its cancel choice: Cancel where it has one,
  // else No, else OK.
  CancelResult_ = Listed(buttons, TMsgDlgBtn::Cancel) ? mrCancel
                  : Listed(buttons, TMsgDlgBtn::No)   ? mrNo
                                                      : mrOk;
  int x = l.ButtonsLeft;
  for (const auto& [button, push] : Buttons_) {
    push->setGeometry(x, l.ButtonsTop, l.ButtonWidth, l.ButtonHeight);
    x += l.ButtonWidth + l.ButtonSpacing;
    const int result = InfoOf(button).Result;
    // The button whose result equals the default becomes the default button and takes the initial
    // focus.
    if (result == DefaultResult_) {
      push->setDefault(true);
      push->setFocus();
    }
    // There is no help system to show a help context in.
    if (button != TMsgDlgBtn::Help)
      connect(push, &QPushButton::clicked, this, [this, result] { done(result); });
  }
}

QPushButton* TTntMessageForm::Button(TMsgDlgBtn button) const {
  for (const auto& [listed, push] : Buttons_)
    if (listed == button) return push;
  return nullptr;
}

// Gives a plain-text copy of the box: title, message and button captions, each part between lines
// of 27 dashes, with CRLF line ends and three spaces after each caption.
QString TTntMessageForm::ClipboardText() const {
  const QString dashes = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
  QString buttons;
  for (const auto& entry : Buttons_)
    buttons += WithoutAccelerators(entry.second->text()) + QStringLiteral("   ");
  const QString crlf = QStringLiteral("\r\n");
  return dashes + windowTitle() + crlf + dashes + MessageLabel_->text() + crlf + dashes + buttons +
         crlf + dashes;
}

// Escape and the window's close button both arrive here, so they answer the cancel choice rather
// than QDialog's rejected code.
void TTntMessageForm::reject() {
  done(CancelResult_);
}

void TTntMessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::beep();
    QApplication::clipboard()->setText(ClipboardText());
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter answers the button the user moved to (with Tab or the arrows),
    // as a click would; the default only when no button has the focus.
    for (const auto& [button, push] : Buttons_) {
      // A button that has focus is clicked, so its own connection (or none, for Help) decides the
      // answer.
      if (push == focusWidget()) {
        push->click();
        return;
      }
    }
    done(DefaultResult_);
    return;
  }
  QDialog::keyPressEvent(event);
}

void SetMessageBoxAnswerer(TMessageBoxAnswerer answerer) {
  Answerer() = std::move(answerer);
}

// The form is built before any answer is sought, so answerers and the environment rule see its
// real default and cancel results. A negative top or left centres the box on that axis of the
// primary screen, with an 800x600 fallback when there is none.
int MessageDialogPos(const QString& message, TMsgDlgType kind,
                     const std::vector<TMsgDlgBtn>& buttons, int top, int left) {
  TTntMessageForm form(message, kind, buttons);
  if (Answerer()) return Answerer()(form);
  if (int result = mrNone; EnvironmentAnswer(form, result)) return result;
  const QScreen* screen = QApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  // Centring subtracts half the form's fixed size. For example, a 1920-wide screen and a 400-wide
  // form give x = 760.
  const int x = left >= 0 ? left : area.width() / 2 - form.width() / 2;
  const int y = top >= 0 ? top : area.height() / 2 - form.height() / 2;
  form.move(x, y);
  return form.exec();
}

int MessageDialog(const QString& message, TMsgDlgType kind,
                  const std::vector<TMsgDlgBtn>& buttons) {
  return MessageDialogPos(message, kind, buttons);
}

void ShowError(const QString& message) {
  QApplication::beep();
  MessageDialog(message, TMsgDlgType::Error, {TMsgDlgBtn::Ok});
}

void ShowErrorById(std::int32_t id, TLangSection section) {
  ShowError(ToQString(SectionText(id, section)));
}

void ShowErrorDetail(std::int32_t id, const QString& detail) {
  ShowError(ToQString(
      FormatText(u"%s/n%s", {SectionText(id, TLangSection::Error), detail.toStdU16String()})));
}

void ShowInfo(const QString& message) {
  QApplication::beep();
  MessageDialog(message, TMsgDlgType::Information, {TMsgDlgBtn::Ok});
}

void ShowInfoById(std::int32_t id, TLangSection section) {
  ShowInfo(ToQString(SectionText(id, section)));
}

// The result is the mr code of the button pressed, or the cancel choice (mrCancel here) when the
// box is closed.
int AskYesNoCancel(const QString& message) {
  QApplication::beep();
  return MessageDialog(message, TMsgDlgType::Confirmation,
                       {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel});
}

int AskRetryIgnoreCancel(const QString& message) {
  QApplication::beep();
  return MessageDialog(message, TMsgDlgType::Error,
                       {TMsgDlgBtn::Retry, TMsgDlgBtn::Ignore, TMsgDlgBtn::Cancel});
}

}  // namespace quenby
