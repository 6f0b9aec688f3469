/*
 * A fake ISpeechFamily for tests. Probe returns a fixed voice list or throws the given error, and
 * can be held until Release. Select, Speak, Pause, Resume, Cancel and Set store what they are
 * given in public fields for the test to inspect. The test then calls Sink's events itself, for
 * the id in LastId.
 */
#pragma once
// A speech family whose events the test raises itself, in any order. Its
// calls are recorded; the probe can fail or wait until released.

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "speech/SpeechFamily.h"

namespace quenby::test {

class TFakeSpeechFamily : public ISpeechFamily {
 public:
  explicit TFakeSpeechFamily(std::vector<std::u16string> voices, std::string probeError = {})
      : Voices_(std::move(voices)), ProbeError_(std::move(probeError)) {}

  // The probe waits until Release (for time-limit tests).
  void HoldProbe() { Held_ = true; }
  // Clears the hold under the mutex and wakes every Probe waiting on it.
  void Release() {
    std::lock_guard lock(Mutex_);
    Held_ = false;
    Released_.notify_all();
  }

  // Blocks while the probe is held, so a test can check a time limit or a not-yet-probed state.
  std::vector<std::u16string> Probe() override {
    std::unique_lock lock(Mutex_);
    Released_.wait(lock, [this] { return !Held_; });
    // An empty error string means the probe succeeds.
    if (!ProbeError_.empty()) throw std::runtime_error(ProbeError_);
    return Voices_;
  }
  void SetSink(ISpeechSink* sink) override { Sink = sink; }
  void Select(const std::u16string& voice) override { Selected = voice; }
  void Speak(TUtteranceId id, const std::u16string& text) override {
    LastId = id;
    Spoken.push_back(text);
  }
  void Pause() override { Calls.push_back("pause"); }
  void Resume() override { Calls.push_back("resume"); }
  void Cancel() override { Calls.push_back("cancel"); }
  TSpeechRange Range(TSpeechParam param) const override {
    // Volume ranges over 0 to 100; every other parameter ranges over -10 to 10.
    return param == TSpeechParam::Volume ? TSpeechRange{true, 0, 100} : TSpeechRange{true, -10, 10};
  }
  std::int32_t Get(TSpeechParam param) const override {
    return Values[static_cast<std::size_t>(param)];
  }
  void Set(TSpeechParam param, std::int32_t value) override {
    Values[static_cast<std::size_t>(param)] = value;
  }

  ISpeechSink* Sink = nullptr;
  std::u16string Selected;
  std::vector<std::u16string> Spoken;
  std::vector<std::string> Calls;
  TUtteranceId LastId = 0;
  // Indexed by TSpeechParam and read back by Get; the third value starts at 50.
  std::int32_t Values[3] = {0, 0, 50};

 private:
  std::vector<std::u16string> Voices_;
  std::string ProbeError_;
  std::mutex Mutex_;
  std::condition_variable Released_;
  bool Held_ = false;
};

}  // namespace quenby::test
