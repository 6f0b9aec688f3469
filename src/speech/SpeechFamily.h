#pragma once
// What the engine switch asks of a speech back end. A family speaks one
// utterance at a time; its events may come from any thread, each carrying
// the utterance id given to Speak, so the switch can drop those of a text
// it has already left.

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

using TUtteranceId = std::uint64_t;

// Called from the family's own threads.
class ISpeechSink {
 public:
  virtual ~ISpeechSink() = default;
  virtual void OnStart(TUtteranceId id) = 0;
  // position: UTF-16 offset of the word within the text given to Speak.
  virtual void OnWord(TUtteranceId id, std::int32_t position) = 0;
  virtual void OnEnd(TUtteranceId id) = 0;
  virtual void OnError(TUtteranceId id, const std::string& message) = 0;
};

enum class TSpeechParam { Speed, Pitch, Volume };

struct TSpeechRange {
  bool Settable = false;
  std::int32_t Min = 0;
  std::int32_t Max = 0;
};

// Every call but Probe comes from the thread that owns the switch.
class ISpeechFamily {
 public:
  virtual ~ISpeechFamily() = default;

  // Runs off the GUI thread, once, before any other call: the voice names,
  // unique within the family. Raises std::runtime_error with the reason
  // the family cannot speak. May block; the switch gives up waiting after
  // its time limit and then never calls the family again.
  virtual std::vector<std::u16string> Probe() = 0;

  // The sink outlives every call of the family's threads into it.
  virtual void SetSink(ISpeechSink* sink) = 0;
  virtual void Select(const std::u16string& voice) = 0;
  // Asynchronous; a text given while another is spoken replaces it.
  virtual void Speak(TUtteranceId id, const std::u16string& text) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Abandons the current text; its late events may still arrive.
  virtual void Cancel() = 0;

  virtual TSpeechRange Range(TSpeechParam param) const = 0;
  virtual std::int32_t Get(TSpeechParam param) const = 0;
  virtual void Set(TSpeechParam param, std::int32_t value) = 0;
};

}  // namespace quenby
