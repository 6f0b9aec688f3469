/*
 * Runs a copier worker under a modal dialog and carries everything between the worker and the GUI
 * thread. RunModal builds the dialog, starts the refresh timer and the worker, then enters exec.
 * The worker reaches this thread only through posted events. A call event shows progress and then
 * runs the worker's pending question here, update events repaint, and the finished event stops the
 * timer and closes the dialog. Progress comes from the worker's counters and from texts taken from
 * it on each showing.
 */
#include "controls/ThreadDialog.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include "controls/ItemsEvents.h"
#include "controls/MessageForm.h"
#include "transfer/CopyProgress.h"

namespace quenby {

namespace {

// Each value becomes an event type through EventType and is told apart in customEvent.
enum TCopierEvent : int {
  WM_COPIER_UPDATE = 1370,
  QUENBY_COPIER_CALL = 1410,
  QUENBY_COPIER_FINISHED = 1411,
};

// Text numbers within this section, read by TDialog for the caption and by SectionTextByName for
// the label texts.
constexpr std::u16string_view kSection = u"ParaCopier";
constexpr std::int32_t kPercentText = 3;
constexpr std::int32_t kOverwriteText = 4;
constexpr std::int32_t kCopyingCaption = 10;
constexpr std::int32_t kMovingCaption = 11;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TThreadDialog::TThreadDialog(std::unique_ptr<TCopierThread> thread, QWidget* owner)
    : TDialog(thread->CopyKind() == TCopyKind::Move ? kMovingCaption : kCopyingCaption, kSection,
              owner),
      Thread_(std::move(thread)) {
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen();
  // Widens the dialog to at least 100/162 of the screen's available width, e.g. 1920 gives 1185
  // pixels.
  if (screen) EnsureClientWidth(screen->availableGeometry().width() * 100 / 162);
  const int inner = ClientWidth() - 2 * LeftMargin();
  for (QLabel** label : {&Name_, &From_, &To_}) {
    *label = AddLabel({});
    (*label)->resize(inner, (*label)->height());
    (*label)->setTextFormat(Qt::PlainText);  // file names, never markup
  }
  Percent_ = AddLabel({});
  Percent_->resize(inner, Percent_->height());
  Bar_ = AddControl<QProgressBar>();
  Bar_->setTextVisible(false);
  Bar_->setGeometry(LeftMargin(), Bar_->y(), inner, Bar_->height());
  Cancel_ = AddButton(ToQString(CancelText()));
  Cancel_->move((ClientWidth() - Cancel_->width()) / 2, Cancel_->y());
  Cancel_->setDefault(true);
  connect(Cancel_, &QPushButton::clicked, this, &TThreadDialog::reject);
  Refresh_.setInterval(kRefreshMs);
  connect(&Refresh_, &QTimer::timeout, this, &TThreadDialog::ShowProgress);
  ShowProgress();
}

TThreadDialog::~TThreadDialog() {
  // Only when the dialog goes with its owner mid-job: the worker is
  // broken off and joined while this host still stands.
  Thread_.reset();
}

void TThreadDialog::RunModal(std::unique_ptr<TCopierThread> thread, QWidget* owner) {
  auto* dialog = new TThreadDialog(std::move(thread), owner);
  // The dialog can be deleted during exec along with its owner, whose destructor breaks off the
  // worker; the pointer then reads null and nothing more is done.
  const QPointer<TThreadDialog> alive(dialog);
  dialog->FixAndCentre();
  dialog->Start();
  dialog->exec();
  if (!alive) return;
  // Owned from here so the dialog is deleted on return even if Finish throws.
  const std::unique_ptr<TThreadDialog> owned(dialog);
  owned->Thread_->Finish();
}

void TThreadDialog::Start() {
  Refresh_.start();
  Thread_->Start(*this);
}

void TThreadDialog::reject() {
  // Once the worker has finished, Cancel or Escape closes the dialog normally.
  if (Finished_) {
    QDialog::reject();
    return;
  }
  // While the worker runs, the dialog only asks it to stop and stays open until the finished
  // event; the disabled button keeps the request from being repeated.
  Thread_->RequestBreak();
  Cancel_->setEnabled(false);
}

void TThreadDialog::PostCall() {
  PostEvent(this, new QEvent(EventType(QUENBY_COPIER_CALL)));
}

void TThreadDialog::PostUpdate() {
  PostEvent(this, new QEvent(EventType(WM_COPIER_UPDATE)));
}

void TThreadDialog::PostFinished() {
  PostEvent(this, new QEvent(EventType(QUENBY_COPIER_FINISHED)));
}

void TThreadDialog::customEvent(QEvent* event) {
  // Accepts the event before it is handled.
  AcceptPostedEvent(event);
  switch (static_cast<int>(event->type())) {
    case QUENBY_COPIER_CALL:
      ShowProgress();  // the question names the file shown
      Thread_->RunPendingCall();
      break;
    case WM_COPIER_UPDATE:
      // Many small files post an update each: painting every one would
      // keep the GUI thread painting; the timer shows the rest.
      if (!Shown_.isValid() || Shown_.hasExpired(kRefreshMs)) ShowProgress();
      break;
    case QUENBY_COPIER_FINISHED:
      Finished_ = true;
      Refresh_.stop();
      // A requested break ends the dialog as Rejected even if the worker finished its work.
      done(Thread_->BreakRequested() ? QDialog::Rejected : QDialog::Accepted);
      break;
    default: TDialog::customEvent(event);
  }
}

void TThreadDialog::ShowProgress() {
  Shown_.start();
  const TCopyCounters& counters = Thread_->Counters();
  // The counters are read separately, so size and done can be slightly out of step with each
  // other.
  const std::int64_t size = counters.Size.load(std::memory_order_relaxed);
  const std::int64_t done = counters.Done.load(std::memory_order_relaxed);
  // The labels change only when the worker has new texts to hand over.
  if (auto texts = Thread_->TakeTexts()) {
    Name_->setText(Q(texts->Name));
    From_->setText(Q(texts->From));
    To_->setText(Q(texts->To));
  }
  Percent_->setText(
      ToQString(FormatText(SectionTextByName(kPercentText, kSection), {CopyPercent(done, size)})));
  const TProgressBarScale scale = ProgressBarScale(done, size);
  // A range of 0 would make the bar a busy indicator before the first file.
  Bar_->setRange(0, std::max(scale.Range, 1));
  Bar_->setValue(scale.Position);
}

TOverwriteAnswer TThreadDialog::AskOverwrite(const std::string& target) {
  // Without a slash, npos + 1 wraps to 0, giving the whole target as the name and an empty folder.
  // "/a/b.txt" gives slash 2, name "b.txt" and folder "/a/".
  const std::size_t slash = target.find_last_of('/');
  const std::u16string text = FormatText(SectionTextByName(kOverwriteText, kSection),
                                         {target.substr(slash + 1), target.substr(0, slash + 1)});
  QApplication::beep();
  switch (MessageDialog(
      ToQString(text), TMsgDlgType::Confirmation,
      {TMsgDlgBtn::Yes, TMsgDlgBtn::YesToAll, TMsgDlgBtn::Ignore, TMsgDlgBtn::Cancel})) {
    case mrYes: return TOverwriteAnswer::Yes;
    case mrYesToAll: return TOverwriteAnswer::YesToAll;
    case mrIgnore: return TOverwriteAnswer::Ignore;
    // Any other result, including a dismissed message, is treated as Cancel.
    default: return TOverwriteAnswer::Cancel;
  }
}

TErrorAnswer TThreadDialog::AskError(const std::u16string& text) {
  QApplication::beep();
  switch (AskRetryIgnoreCancel(ToQString(text))) {
    case mrRetry: return TErrorAnswer::Retry;
    case mrIgnore: return TErrorAnswer::Ignore;
    default: return TErrorAnswer::Cancel;
  }
}

void TThreadDialog::Refuse(const std::u16string& text, const std::string& folder) {
  ShowError(ToQString(FormatText(u"%s/n%s", {text, folder})));
}

}  // namespace quenby
