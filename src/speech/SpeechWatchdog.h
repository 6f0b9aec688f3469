#pragma once
// Ends a wait on an engine that went quiet. Without a sound device, or
// with a wedged daemon, a back end may accept a text and never report on
// it; the watchdog calls Expired for an utterance that had no event for
// the limit, on its own thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "speech/SpeechFamily.h"

namespace quenby {

class TSpeechWatchdog {
 public:
  TSpeechWatchdog(std::chrono::milliseconds limit, std::function<void(TUtteranceId)> expired);
  ~TSpeechWatchdog();

  void Arm(TUtteranceId id);   // watch id, from now
  void Feed(TUtteranceId id);  // an event of id: its time starts again
  void Disarm();

 private:
  void Run();

  const std::chrono::milliseconds Limit_;
  const std::function<void(TUtteranceId)> Expired_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  TUtteranceId Watched_ = 0;
  std::chrono::steady_clock::time_point Deadline_;
  bool Quit_ = false;
  std::thread Thread_;
};

}  // namespace quenby
