#pragma once
// speech-dispatcher through libspeechd. Texts go as SSML with a mark
// before every word, named by the word's UTF-16 offset, so the index-mark
// events give word positions; the mail text is escaped for it. The
// library's callbacks carry no user data: a process-wide table finds the
// family by the connection's client id.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "speech/SpeechFamily.h"

namespace quenby {

// The SSML sent for text: a mark named by its UTF-16 offset before each
// word, markup characters escaped, characters XML cannot hold as spaces.
std::string SpeechdMarkup(std::u16string_view text);

class TSpeechdFamily : public ISpeechFamily {
 public:
  TSpeechdFamily() = default;
  ~TSpeechdFamily() override;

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

  // From the library's thread.
  void Notify(std::size_t msgId, int type, const char* mark);

 private:
  struct TVoice {
    std::string Module, Name;
  };
  struct TEvent {
    int Type;
    std::string Mark;
  };
  void Deliver(TUtteranceId id, const TEvent& event);
  void Check(int result, const char* what) const;

  void* Connection_ = nullptr;  // the library's SPDConnection, an unnamed struct
  int ClientId_ = -1;
  std::atomic<ISpeechSink*> Sink_{nullptr};
  std::map<std::u16string, TVoice> Voices_;
  TVoice Voice_;
  std::int32_t Speed_ = 0, Pitch_ = 0, Volume_ = 100;
  bool Paused_ = false;

  std::mutex Mutex_;
  std::map<std::size_t, TUtteranceId> Messages_;      // message id -> utterance
  std::map<std::size_t, std::vector<TEvent>> Early_;  // before spd_say returned
  std::size_t Current_ = 0;
};

}  // namespace quenby
