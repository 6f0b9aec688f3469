#pragma once
// The eSpeak NG library in process. It may be initialised only once per
// process (a second espeak_Initialize hangs), so the first family made
// fixes the output for the process: Playback plays through the sound
// device, Retrieval hands the samples to a sink and needs no device.
//
// The library is synchronous here: one worker thread per family calls it
// and its callback delivers the word events on that thread. The library
// has no pause, so Pause abandons the text and remembers its last word,
// and Resume speaks the rest from that word.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "speech/SpeechFamily.h"

namespace quenby {

enum class TEspeakOutput { Playback, Retrieval };

// 16-bit mono samples at the library's rate, on the worker thread.
using TSampleSink = std::function<void(const std::int16_t* samples, std::size_t count)>;

class TEspeakFamily : public ISpeechFamily {
 public:
  explicit TEspeakFamily(TEspeakOutput output, TSampleSink samples = {});
  ~TEspeakFamily() override;

  // Samples per second, after a successful Probe.
  static std::int32_t SampleRate();

  std::vector<std::u16string> Probe() override;
  void SetSink(ISpeechSink* sink) override { Sink_ = sink; }
  void Select(const std::u16string& voice) override;
  void Speak(TUtteranceId id, const std::u16string& text) override;
  void Pause() override;
  void Resume() override;
  void Cancel() override;
  TSpeechRange Range(TSpeechParam param) const override;
  std::int32_t Get(TSpeechParam param) const override;
  void Set(TSpeechParam param, std::int32_t value) override;

 private:
  struct TJob {
    TUtteranceId Id = 0;
    std::u16string Text;
    std::int64_t FromCodePoint = 0;  // where a resumed text goes on
    bool Resumed = false;
  };
  struct TVoiceSettings {
    std::string Identifier;
    std::int32_t Speed = 175, Pitch = 50, Volume = 100;
  };
  enum class TOutcome { Finished, Abandoned, Failed };

  void Run();
  TOutcome Synthesize(const TJob& job, const TVoiceSettings& settings);
  void Start(TJob job);

  const TEspeakOutput Output_;
  const TSampleSink Samples_;
  std::atomic<ISpeechSink*> Sink_{nullptr};
  std::vector<std::pair<std::u16string, std::string>> Voices_;  // name, identifier

  mutable std::mutex Mutex_;
  std::condition_variable Wake_;
  std::optional<TJob> Pending_;
  std::optional<TJob> Paused_;
  TJob Current_;  // the last text handed over, for Pause
  TVoiceSettings Settings_;
  bool Quit_ = false;
  // The utterance the worker should be speaking; the callback abandons a
  // text whose id is no longer wanted.
  std::atomic<TUtteranceId> Wanted_{0};
  std::atomic<std::int64_t> LastWord_{0};  // code point of the last word begun
  std::thread Worker_;
};

}  // namespace quenby
