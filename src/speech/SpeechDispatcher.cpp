/*
 * Implements the dispatcher as a mutex-guarded task deque. Post appends a task from any thread and
 * wakes waiters. RunUntil and RunPending pop and run the tasks in order on the calling thread,
 * releasing the lock while each task runs so that tasks may post more.
 */
#include "speech/SpeechDispatcher.h"

namespace quenby {

void TSpeechEventQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(Mutex_);
    Tasks_.push_back(std::move(task));
  }
  Posted_.notify_all();
}

bool TSpeechEventQueue::RunUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(Mutex_);
      // At the deadline, done() decides the result, so a condition met by the last task still
      // counts.
      if (!Posted_.wait_until(lock, deadline, [this] { return !Tasks_.empty(); })) return done();
      task = std::move(Tasks_.front());
      Tasks_.pop_front();
    }
    task();
  }
  return true;
}

void TSpeechEventQueue::RunPending() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(Mutex_);
      if (Tasks_.empty()) return;
      task = std::move(Tasks_.front());
      Tasks_.pop_front();
    }
    task();
  }
}

}  // namespace quenby
