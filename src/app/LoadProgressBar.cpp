/*
 * Polls a collection's load progress every 100 ms and shows it in a status-bar bar with a range of
 * 0 to 1000. Watch starts the polling. Poll starts the elapsed clock when it first sees a load and
 * hides the bar through Stop once the load is gone, or once it has never seen one for long enough.
 * LoadProgressValue keeps the bar hidden for the first half second.
 */
#include "app/LoadProgressBar.h"

#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

namespace quenby {

namespace {

constexpr int kPollMs = 100;
constexpr std::int64_t kShowAfterMs = 500;
// A load is posted to a worker: it may be seen only a little after the
// request that began it.
constexpr int kIdlePolls = 20;

}  // namespace

// For example, Done 3 and Total 4 gives 0 * 1000 + 3000 / 4 = 750; a Done above Total is clamped
// and shows as 1000.
int LoadProgressValue(const TMesgItems::TLoadProgress& progress, std::int64_t elapsedMs) {
  if (progress.Total <= 0 || elapsedMs < kShowAfterMs) return -1;
  const std::int64_t done = std::clamp<std::int64_t>(progress.Done, 0, progress.Total);
  // In two steps: bytes of a large file times 1000 may not fit.
  return static_cast<int>(done / progress.Total * 1000 +
                          done % progress.Total * 1000 / progress.Total);
}

TLoadProgressBar::TLoadProgressBar(QStatusBar* bar,
                                   std::function<TMesgItems::TLoadProgress()> source)
    : QObject(bar), Source_(std::move(source)), Bar_(new QProgressBar(bar)) {
  Bar_->setObjectName(QStringLiteral("LoadProgress"));
  Bar_->setRange(0, 1000);
  Bar_->setTextVisible(false);
  // Wide enough for twenty digit zeros in the status bar's font.
  Bar_->setMaximumWidth(bar->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
  bar->addPermanentWidget(Bar_);
  Bar_->hide();
  Timer_.setInterval(kPollMs);
  connect(&Timer_, &QTimer::timeout, this, &TLoadProgressBar::Poll);
}

void TLoadProgressBar::Watch() {
  // A watch already running is not restarted, so the elapsed time of a load in progress is kept.
  if (Timer_.isActive()) return;
  IdlePolls_ = 0;
  Timer_.start();
}

void TLoadProgressBar::Poll() {
  const TMesgItems::TLoadProgress progress = Source_ ? Source_() : TMesgItems::TLoadProgress{};
  if (progress.Total <= 0) {
    // A load that was seen and is now gone stops at once. One never seen stops after 21 empty
    // polls, about two seconds.
    if (Since_.isValid() || ++IdlePolls_ > kIdlePolls) Stop();
    return;
  }
  if (!Since_.isValid()) Since_.start();
  const int value = LoadProgressValue(progress, Since_.elapsed());
  if (value < 0) return;
  Bar_->setValue(value);
  Bar_->show();
}

void TLoadProgressBar::Stop() {
  Timer_.stop();
  Bar_->hide();
  Since_.invalidate();
  IdlePolls_ = 0;
}

}  // namespace quenby
