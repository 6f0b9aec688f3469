#pragma once
// How long the GUI thread's event loop went unserved: a 1 ms precise
// timer records when each tick was processed; the longest gap between
// ticks from a moment on is the longest time the program did not answer.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace quenby::bench {

class TEventTicks {
 public:
  TEventTicks() {
    Clock_.start();
    Tick_.setTimerType(Qt::PreciseTimer);
    Tick_.setInterval(1);
    QObject::connect(&Tick_, &QTimer::timeout, [this] { Ticks_.push_back(Clock_.nsecsElapsed()); });
    Tick_.start();
  }
  qint64 Now() const { return Clock_.nsecsElapsed(); }
  // In milliseconds, between ticks processed after from (a Now()).
  // With to, only the gaps that began before it.
  double LongestGapAfterMs(qint64 from, qint64 to = INT64_MAX) const {
    qint64 longest = 0;
    for (std::size_t i = 1; i < Ticks_.size(); ++i)
      if (Ticks_[i] > from && Ticks_[i - 1] < to)
        longest = std::max(longest, Ticks_[i] - Ticks_[i - 1]);
    return longest / 1e6;
  }

 private:
  QElapsedTimer Clock_;
  QTimer Tick_;
  std::vector<qint64> Ticks_;
};

}  // namespace quenby::bench
