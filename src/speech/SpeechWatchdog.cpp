/*
 * Runs one background thread over a shared deadline. Arm sets the watched id and a deadline Limit_
 * from now, Feed extends it only for that id, and Disarm clears the id. When the deadline passes
 * with an id still watched, the thread clears the id and calls Expired_.
 */
#include "speech/SpeechWatchdog.h"

namespace quenby {

TSpeechWatchdog::TSpeechWatchdog(std::chrono::milliseconds limit,
                                 std::function<void(TUtteranceId)> expired)
    : Limit_(limit), Expired_(std::move(expired)), Thread_([this] { Run(); }) {}

TSpeechWatchdog::~TSpeechWatchdog() {
  {
    std::lock_guard lock(Mutex_);
    Quit_ = true;
  }
  Changed_.notify_all();
  Thread_.join();
}

void TSpeechWatchdog::Arm(TUtteranceId id) {
  {
    std::lock_guard lock(Mutex_);
    Watched_ = id;
    Deadline_ = std::chrono::steady_clock::now() + Limit_;
  }
  Changed_.notify_all();
}

void TSpeechWatchdog::Feed(TUtteranceId id) {
  std::lock_guard lock(Mutex_);
  if (id == Watched_) Deadline_ = std::chrono::steady_clock::now() + Limit_;
}

void TSpeechWatchdog::Disarm() {
  std::lock_guard lock(Mutex_);
  Watched_ = 0;
}

void TSpeechWatchdog::Run() {
  std::unique_lock lock(Mutex_);
  while (!Quit_) {
    if (Watched_ == 0) {
      Changed_.wait(lock);
      continue;
    }
    // Feeding moves the deadline without a wake-up; the wait re-checks it.
    if (Changed_.wait_until(lock, Deadline_) == std::cv_status::no_timeout) continue;
    // The wait may time out against an older deadline, so a later Feed or a Disarm is checked
    // again here.
    if (Watched_ == 0 || std::chrono::steady_clock::now() < Deadline_) continue;
    const TUtteranceId id = Watched_;
    Watched_ = 0;
    // Expired_ runs without the lock, so it may call Arm, Feed or Disarm.
    lock.unlock();
    Expired_(id);
    lock.lock();
  }
}

}  // namespace quenby
