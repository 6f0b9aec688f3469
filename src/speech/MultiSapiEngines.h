#pragma once
// The process-wide speech engine switch: two engine families under one
// list of names (the second family's voices listed first, the first
// family's looked up first), one chosen engine, asynchronous speaking with
// start, word and end events, pause, resume and stop, and speed, pitch and
// volume gated per family.
//
// Every call is made on the thread that owns the switch; engine events
// reach that thread through the dispatcher, each tagged with the id of its
// utterance, and an event of any utterance but the current one is dropped.
// So Stop raises no done, and the end of a replaced text is not taken for
// the end of its successor.
//
// The families are probed off that thread, each with a time limit: one
// that does not answer in time stays absent, with the reason. Until the
// probes are in, a chosen name and its values are kept and applied when
// the family appears.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/Persistent.h"
#include "speech/SpeechDispatcher.h"
#include "speech/SpeechFamily.h"
#include "speech/SpeechWatchdog.h"

namespace quenby {

enum TEngineFamily : std::int32_t { efNone, efSapi4, efSapi5 };

struct TSpeechFamilies {
  std::unique_ptr<ISpeechFamily> Sapi4;  // looked up first
  std::unique_ptr<ISpeechFamily> Sapi5;  // listed first
};

struct TSpeechTiming {
  std::chrono::milliseconds ProbeLimit{10000};
  // Longer than any word takes: an engine that speaks reports every word.
  std::chrono::milliseconds Watchdog{30000};
};

// Whoever holds the engine's events: one at a time for the process.
class ISpeechClient {
 public:
  virtual ~ISpeechClient() = default;
  virtual void SpeakPosition(std::int32_t position) = 0;
  // The text ended; error is empty unless the engine failed or went quiet.
  virtual void SpeakDone(const std::string& error) = 0;
  // Another client hooked the engine: this one no longer gets its events.
  virtual void SpeechTakenOver() = 0;
};

// Whether a value may be written to the family (values outside the gates
// are dropped without a message).
bool AcceptsSpeechValue(TEngineFamily family, TSpeechParam param, std::int32_t value,
                        const TSpeechRange& range);

class TMultiSapiEngines : public TIniComponent {
 public:
  TMultiSapiEngines(TSpeechFamilies families, ISpeechDispatcher& dispatcher,
                    TSpeechTiming timing = {});
  ~TMultiSapiEngines() override;

  static const TClassInfo& StaticInfo();
  const TClassInfo* ClassInfo() const override { return &StaticInfo(); }

  // Both probes answered or ran out of time.
  bool Probed() const;
  bool Available(TEngineFamily family) const;
  // Why a family is absent (empty while probing or when present).
  const std::string& ProbeError(TEngineFamily family) const;
  const std::vector<std::u16string>& Sapi4Modes() const { return Names_[efSapi4]; }
  const std::vector<std::u16string>& Sapi5Voices() const { return Names_[efSapi5]; }

  TEngineFamily FamilyOf(std::u16string_view name) const;
  void ListEngines(std::vector<std::u16string>* target) const;

  const std::u16string& EngineName() const { return EngineName_; }
  void SetEngineName(std::u16string name);
  TEngineFamily Family() const { return Family_; }

  bool Speaking() const { return Speaking_; }
  bool Paused() const { return Paused_; }
  // A text was handed over and has not ended (Speaking waits for its start).
  bool Busy() const { return Current_ != 0; }

  void Speak(const std::u16string& text);
  void Stop();
  void Pause();
  void Resume();

  std::int32_t Speed() const { return Value(TSpeechParam::Speed); }
  std::int32_t Pitch() const { return Value(TSpeechParam::Pitch); }
  std::int32_t Volume() const { return Value(TSpeechParam::Volume); }
  void SetSpeed(std::int32_t v) { SetValue(TSpeechParam::Speed, v); }
  void SetPitch(std::int32_t v) { SetValue(TSpeechParam::Pitch, v); }
  void SetVolume(std::int32_t v) { SetValue(TSpeechParam::Volume, v); }
  // The chosen family's range (not settable for efNone).
  TSpeechRange Range(TSpeechParam param) const;

  // Hooking tells the previous client it was taken over; unhooking a
  // client that no longer holds the engine does nothing.
  void Hook(ISpeechClient* client);
  void Unhook(ISpeechClient* client);
  ISpeechClient* Hooked() const { return Client_; }

  // changed runs, on the owning thread, whenever what the windows' speech
  // actions depend on changed: the probes, the chosen family, Busy,
  // Speaking or Paused. It must not throw.
  std::uint64_t Subscribe(std::function<void()> changed);
  void Unsubscribe(std::uint64_t subscription);

 private:
  enum class TEventKind { Start, Word, End, Error };
  class TSink;
  class TStateWatch;
  struct TProbe;

  void StartProbe(TEngineFamily family);
  void ProbeAnswered(TEngineFamily family, std::vector<std::u16string> names, std::string error);
  void ApplyEngineName();
  void Handle(TEventKind kind, TUtteranceId id, std::int32_t position, const std::string& error);
  void Finish(const std::string& error);
  ISpeechFamily* Chosen() const;
  std::int32_t Value(TSpeechParam param) const;
  void SetValue(TSpeechParam param, std::int32_t value);

  ISpeechDispatcher& Dispatcher_;
  const TSpeechTiming Timing_;
  std::shared_ptr<TMultiSapiEngines*> Anchor_;  // posted events check it is alive
  std::array<std::shared_ptr<ISpeechFamily>, 3> Families_;
  std::array<std::vector<std::u16string>, 3> Names_;
  std::array<bool, 3> Answered_{true, false, false};
  std::array<std::string, 3> Errors_;
  std::shared_ptr<TProbe> Probe_;
  std::unique_ptr<TSink> Sink_;
  std::unique_ptr<TSpeechWatchdog> Watchdog_;

  std::u16string EngineName_;
  TEngineFamily Family_ = efNone;
  std::array<std::optional<std::int32_t>, 3> Pending_;  // values kept until a family is chosen
  bool Speaking_ = false;
  bool Paused_ = false;
  TUtteranceId NextId_ = 0;
  TUtteranceId Current_ = 0;
  ISpeechClient* Client_ = nullptr;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> Subscribers_;
  std::uint64_t LastSubscription_ = 0;
};

}  // namespace quenby
