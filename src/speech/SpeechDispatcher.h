#pragma once
// How engine events reach the thread that owns the switch. The desktop
// program posts them into Qt's event loop; the command-line tool and the
// tests run a TSpeechEventQueue on their own thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quenby {

class ISpeechDispatcher {
 public:
  virtual ~ISpeechDispatcher() = default;
  // Callable from any thread; runs task later on the owning thread.
  virtual void Post(std::function<void()> task) = 0;
};

class TSpeechEventQueue : public ISpeechDispatcher {
 public:
  void Post(std::function<void()> task) override;
  // Runs posted tasks on the calling thread until done() holds or the
  // limit passes; true when done() held.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Runs what is queued now, waiting for nothing.
  void RunPending();

 private:
  std::mutex Mutex_;
  std::condition_variable Posted_;
  std::deque<std::function<void()>> Tasks_;
};

}  // namespace quenby
