#pragma once
// How long the GUI thread's event loop went unserved: a 1 ms precise
// timer records when each tick was processed; the longest gap between
// ticks from a moment on is the longest time the program did not answer.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace quenby::bench {

class TEventTicks {
 public:
  TEventTicks() {
    Clock_.start();
    Tick_.setTimerType(Qt::PreciseTimer);
    Tick_.setInterval(1);
    QObject::connect(&Tick_, &QTimer::timeout, [this] {
      Ticks_.push_back(Clock_.nsecsElapsed());
      Cpu_.push_back(ThreadCpuNs());
    });
    Tick_.start();
  }
  qint64 Now() const { return Clock_.nsecsElapsed(); }
  // In milliseconds, between ticks processed after from (a Now()).
  // With to, only the gaps that began before it.
  double LongestGapAfterMs(qint64 from, qint64 to = INT64_MAX) const {
    return LongestStepMs(Ticks_, from, to);
  }
  // The same by the GUI thread's own CPU time: what it computed without
  // answering, apart from the time a busy machine gave it none.
  double LongestCpuGapAfterMs(qint64 from, qint64 to = INT64_MAX) const {
    return LongestStepMs(Cpu_, from, to);
  }
  static qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64{t.tv_sec} * 1000000000 + t.tv_nsec;
  }

 private:
  // The longest step of clock between two ticks in the span.
  double LongestStepMs(const std::vector<qint64>& clock, qint64 from, qint64 to) const {
    qint64 longest = 0;
    for (std::size_t i = 1; i < Ticks_.size(); ++i)
      if (Ticks_[i] > from && Ticks_[i - 1] < to)
        longest = std::max(longest, clock[i] - clock[i - 1]);
    return longest / 1e6;
  }

  QElapsedTimer Clock_;
  QTimer Tick_;
  std::vector<qint64> Ticks_;
  std::vector<qint64> Cpu_;  // the GUI thread's CPU time at each tick
};

}  // namespace quenby::bench
