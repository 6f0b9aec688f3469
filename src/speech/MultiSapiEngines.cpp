/*
 * Keeps two speech back-end families behind one chosen voice name and runs asynchronous speaking
 * on the thread that owns the switch. Each family is probed on a detached thread, and a timer
 * thread answers for any family still silent at the limit. Probe answers and engine events are
 * posted through the dispatcher and guarded by a weak pointer to Anchor_, so none of them runs
 * after destruction. Speak tags each text with a fresh id and arms the watchdog, and Handle drops
 * events of any other id. Each mutating operation holds a TStateWatch that notifies subscribers
 * when the probe, family, busy, speaking or paused state changed.
 */
#include "speech/MultiSapiEngines.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "settings/WideText.h"

namespace quenby {

namespace {

// SetValue never stores this value as pending, so it cannot be kept for a family that is not yet
// chosen.
constexpr std::int32_t kNoValue = std::numeric_limits<std::int32_t>::min();

// Uses the CompareTextFold comparison, the same one that Find and SetEngineName use, so a name
// matches here exactly when Find can locate it.
bool Contains(const std::vector<std::u16string>& names, std::u16string_view name) {
  for (const std::u16string& entry : names)
    if (CompareTextFold(entry, name) == 0) return true;
  return false;
}

// The pointer points into the vector and stays valid only until that family's Names_ entry is
// replaced.
const std::u16string* Find(const std::vector<std::u16string>& names, std::u16string_view name) {
  for (const std::u16string& entry : names)
    if (CompareTextFold(entry, name) == 0) return &entry;
  return nullptr;
}

}  // namespace

// Both families require range.Settable. efSapi4 takes only positive values. efSapi5 takes volume
// above 0, and speed or pitch from -10 to 10. For example, efSapi5 with Pitch 11 is rejected, and
// so is Volume 0.
bool AcceptsSpeechValue(TEngineFamily family, TSpeechParam param, std::int32_t value,
                        const TSpeechRange& range) {
  switch (family) {
    case efSapi4: return value > 0 && range.Settable;
    case efSapi5:
      if (!range.Settable) return false;
      return param == TSpeechParam::Volume ? value > 0 : value >= -10 && value <= 10;
    case efNone: break;
  }
  return false;
}

// The probes' shared state: a probe that outlives the switch finds the
// dispatcher gone and posts nothing.
struct TMultiSapiEngines::TProbe {
  std::mutex Mutex;
  std::condition_variable Changed;
  ISpeechDispatcher* Dispatcher = nullptr;
  // The array is indexed by TEngineFamily; the efNone slot starts true because it is never probed.
  std::array<bool, 3> Answered{true, false, false};
  std::thread Timer;

  template <class F>
  void Post(F task) {
    // Every caller holds Mutex while posting, and the destructor clears Dispatcher under that same
    // mutex, so no post can start after the clear.
    if (Dispatcher) Dispatcher->Post(std::move(task));
  }
};

class TMultiSapiEngines::TSink : public ISpeechSink {
 public:
  TSink(std::weak_ptr<TMultiSapiEngines*> anchor, ISpeechDispatcher& dispatcher,
        TSpeechWatchdog& watchdog)
      : Anchor_(std::move(anchor)), Dispatcher_(dispatcher), Watchdog_(watchdog) {}

  void OnStart(TUtteranceId id) override { Post(TEventKind::Start, id, 0, {}); }
  void OnWord(TUtteranceId id, std::int32_t position) override {
    Post(TEventKind::Word, id, position, {});
  }
  void OnEnd(TUtteranceId id) override { Post(TEventKind::End, id, 0, {}); }
  void OnError(TUtteranceId id, const std::string& message) override {
    Post(TEventKind::Error, id, 0, message);
  }

 private:
  // Feeding the watchdog with the event's id restarts that utterance's deadline. The task keeps
  // only the weak anchor, so it does nothing if the switch is gone before the task runs.
  void Post(TEventKind kind, TUtteranceId id, std::int32_t position, std::string error) {
    Watchdog_.Feed(id);
    Dispatcher_.Post([anchor = Anchor_, kind, id, position, error = std::move(error)] {
      if (const auto alive = anchor.lock()) (*alive)->Handle(kind, id, position, error);
    });
  }

  const std::weak_ptr<TMultiSapiEngines*> Anchor_;
  ISpeechDispatcher& Dispatcher_;
  TSpeechWatchdog& Watchdog_;
};

// Tells the subscribers when an operation changed what the speech actions
// depend on; operations nest (an end event speaks the next text), and each
// level tells only its own change.
class TMultiSapiEngines::TStateWatch {
 public:
  // Before_ snapshots the state when the operation starts, and the destructor compares it with the
  // state at exit.
  explicit TStateWatch(TMultiSapiEngines& engines) : Engines_(engines), Before_(State()) {}
  ~TStateWatch() {
    if (State() == Before_) return;
    // A copy: a subscriber may unsubscribe itself or others while told.
    const auto subscribers = Engines_.Subscribers_;
    const auto& now = Engines_.Subscribers_;
    // Before calling each subscriber from the copy, the loop checks that it is still in the live
    // list, so a subscriber removed by an earlier callback is skipped.
    for (const auto& [id, changed] : subscribers)
      if (std::ranges::any_of(now, [id](const auto& s) { return s.first == id; })) changed();
  }
  TStateWatch(const TStateWatch&) = delete;
  TStateWatch& operator=(const TStateWatch&) = delete;

 private:
  // The flags and the family are widened to int so the whole tuple compares in one step.
  std::array<int, 5> State() const {
    const TMultiSapiEngines& e = Engines_;
    return {e.Probed(), e.Family_, e.Busy(), e.Speaking_, e.Paused_};
  }
  TMultiSapiEngines& Engines_;
  const std::array<int, 5> Before_;
};

const TClassInfo& TMultiSapiEngines::StaticInfo() {
  using B = TClassBuilder<TMultiSapiEngines>;
  static const TClassInfo info =
      B("TMultiSapiEngines", &TIniComponent::StaticInfo())
          .WideString("EngineName",
                      B::Access(&TMultiSapiEngines::EngineName, &TMultiSapiEngines::SetEngineName))
          .Integer("Speed", B::Access(&TMultiSapiEngines::Speed, &TMultiSapiEngines::SetSpeed))
          .Integer("Pitch", B::Access(&TMultiSapiEngines::Pitch, &TMultiSapiEngines::SetPitch))
          .Integer("Volume", B::Access(&TMultiSapiEngines::Volume, &TMultiSapiEngines::SetVolume))
          .Build(true);
  return info;
}

// Anchor_ is built in the initializer list, before the watchdog and the sink that capture it. When
// the watchdog expires, it posts an Error event for the utterance, which Handle treats like an
// engine failure if that utterance is still current.
TMultiSapiEngines::TMultiSapiEngines(TSpeechFamilies families, ISpeechDispatcher& dispatcher,
                                     TSpeechTiming timing)
    : Dispatcher_(dispatcher),
      Timing_(timing),
      Anchor_(std::make_shared<TMultiSapiEngines*>(this)),
      Probe_(std::make_shared<TProbe>()) {
  Watchdog_ = std::make_unique<TSpeechWatchdog>(
      Timing_.Watchdog, [anchor = std::weak_ptr(Anchor_), &dispatcher](TUtteranceId id) {
        dispatcher.Post([anchor, id] {
          if (const auto alive = anchor.lock())
            (*alive)->Handle(TEventKind::Error, id, 0, "the speech engine does not answer");
        });
      });
  Sink_ = std::make_unique<TSink>(Anchor_, dispatcher, *Watchdog_);
  Families_[efSapi4] = std::move(families.Sapi4);
  Families_[efSapi5] = std::move(families.Sapi5);
  // This must be set before StartProbe, because probe threads post through it as soon as they
  // answer.
  Probe_->Dispatcher = &dispatcher;
  for (TEngineFamily family : {efSapi4, efSapi5}) StartProbe(family);
  // The timer thread waits up to ProbeLimit. On timeout it marks each unanswered family as
  // answered and posts a time-out error for it; a probe that returns later sees the flag and posts
  // nothing.
  Probe_->Timer =
      std::thread([probe = Probe_, limit = Timing_.ProbeLimit, anchor = std::weak_ptr(Anchor_)] {
        std::unique_lock lock(probe->Mutex);
        const auto all = [&] {
          return !probe->Dispatcher || (probe->Answered[efSapi4] && probe->Answered[efSapi5]);
        };
        // The predicate is also true once the destructor clears Dispatcher, so the destructor's
        // join does not wait out the limit.
        if (probe->Changed.wait_for(lock, limit, all)) return;
        for (TEngineFamily family : {efSapi4, efSapi5}) {
          if (probe->Answered[family]) continue;
          probe->Answered[family] = true;
          probe->Post([anchor, family] {
            if (const auto alive = anchor.lock())
              (*alive)->ProbeAnswered(family, {}, "the speech engine did not answer in time");
          });
        }
      });
}

TMultiSapiEngines::~TMultiSapiEngines() {
  // Resetting the anchor first turns every task already queued into a no-op.
  Anchor_.reset();
  {
    std::lock_guard lock(Probe_->Mutex);
    Probe_->Dispatcher = nullptr;
  }
  Probe_->Changed.notify_all();
  Probe_->Timer.join();
  // The families' threads end before the sink and the watchdog they call.
  for (auto& family : Families_) family.reset();
  Watchdog_.reset();
}

// A family that was not supplied counts as answered at once, with no error.
void TMultiSapiEngines::StartProbe(TEngineFamily family) {
  if (!Families_[family]) {
    std::lock_guard lock(Probe_->Mutex);
    Probe_->Answered[family] = true;
    Answered_[family] = true;
    return;
  }
  // Detached: a probe that hangs is abandoned with its family, which it
  // then frees itself should it ever return.
  std::thread([probe = Probe_, subject = Families_[family], family,
               anchor = std::weak_ptr(Anchor_)]() mutable {
    std::vector<std::u16string> names;
    std::string error;
    try {
      names = subject->Probe();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Releasing the family before taking the mutex means a family the switch already dropped is
    // destroyed here, outside the lock.
    subject.reset();
    std::lock_guard lock(probe->Mutex);
    // The timer may already have answered for this family.
    if (probe->Answered[family]) return;
    probe->Answered[family] = true;
    probe->Post([anchor, family, names = std::move(names), error = std::move(error)]() mutable {
      if (const auto alive = anchor.lock())
        (*alive)->ProbeAnswered(family, std::move(names), std::move(error));
    });
    // Wakes the timer so it exits once both families are in.
    probe->Changed.notify_all();
  }).detach();
}

// On error the family is moved into a detached thread, so its destructor runs off the owning
// thread; Families_[family] becomes null and Available reports false.
void TMultiSapiEngines::ProbeAnswered(TEngineFamily family, std::vector<std::u16string> names,
                                      std::string error) {
  const TStateWatch watch(*this);
  Answered_[family] = true;
  if (!error.empty()) {
    // Closing a family that failed may wait on a wedged daemon.
    std::thread([doomed = std::move(Families_[family])] {}).detach();
    Errors_[family] = std::move(error);
    return;
  }
  // On success, the names are stored and the sink is installed before ApplyEngineName runs.
  // ApplyEngineName retries a name chosen while this family was still probing.
  Names_[family] = std::move(names);
  Families_[family]->SetSink(Sink_.get());
  ApplyEngineName();
}

bool TMultiSapiEngines::Probed() const {
  return Answered_[efSapi4] && Answered_[efSapi5];
}

bool TMultiSapiEngines::Available(TEngineFamily family) const {
  return family != efNone && Answered_[family] && Families_[family] != nullptr;
}

const std::string& TMultiSapiEngines::ProbeError(TEngineFamily family) const {
  return Errors_[family];
}

// efSapi4 is searched first, so a name found in both lists maps to efSapi4.
TEngineFamily TMultiSapiEngines::FamilyOf(std::u16string_view name) const {
  if (name.empty()) return efNone;
  if (Contains(Names_[efSapi4], name)) return efSapi4;
  if (Contains(Names_[efSapi5], name)) return efSapi5;
  return efNone;
}

void TMultiSapiEngines::ListEngines(std::vector<std::u16string>* target) const {
  if (!target) return;
  // efSapi5 names are appended first, then efSapi4 names, after whatever target already holds.
  for (TEngineFamily family : {efSapi5, efSapi4})
    target->insert(target->end(), Names_[family].begin(), Names_[family].end());
}

void TMultiSapiEngines::SetEngineName(std::u16string name) {
  const TStateWatch watch(*this);
  // Any current text is stopped, even when the name turns out to be unchanged.
  if (Busy()) Stop();
  if (name.empty() || CompareTextFold(name, EngineName_) == 0) return;
  EngineName_ = std::move(name);
  // Clearing Family_ lets ApplyEngineName resolve the name again. If the name's family has not
  // answered yet, Family_ stays efNone until ProbeAnswered retries.
  Family_ = efNone;
  ApplyEngineName();
}

void TMultiSapiEngines::ApplyEngineName() {
  if (Family_ != efNone) return;
  Family_ = FamilyOf(EngineName_);
  if (Family_ == efNone) return;
  // Find cannot return null here, because FamilyOf just found the name in this list.
  Families_[Family_]->Select(*Find(Names_[Family_], EngineName_));
  for (TSpeechParam param : {TSpeechParam::Speed, TSpeechParam::Pitch, TSpeechParam::Volume}) {
    // TSpeechParam values 0 to 2 index Pending_. A pending value that the family's gate rejects is
    // discarded when it is applied.
    auto& pending = Pending_[static_cast<std::size_t>(param)];
    if (pending) SetValue(param, *pending);
    pending.reset();
  }
}

ISpeechFamily* TMultiSapiEngines::Chosen() const {
  return Family_ == efNone ? nullptr : Families_[Family_].get();
}

TSpeechRange TMultiSapiEngines::Range(TSpeechParam param) const {
  ISpeechFamily* family = Chosen();
  return family ? family->Range(param) : TSpeechRange{};
}

std::int32_t TMultiSapiEngines::Value(TSpeechParam param) const {
  if (ISpeechFamily* family = Chosen()) return family->Get(param);
  // Kept for a family not (yet) there, so saving the options loses nothing.
  return Pending_[static_cast<std::size_t>(param)].value_or(0);
}

void TMultiSapiEngines::SetValue(TSpeechParam param, std::int32_t value) {
  ISpeechFamily* family = Chosen();
  if (!family) {
    // For example, SetSpeed(5) during probing stores Pending_[0] = 5, and Speed() then returns 5.
    if (value != kNoValue) Pending_[static_cast<std::size_t>(param)] = value;
    return;
  }
  if (AcceptsSpeechValue(Family_, param, value, family->Range(param))) family->Set(param, value);
}

void TMultiSapiEngines::Speak(const std::u16string& text) {
  const TStateWatch watch(*this);
  // Stopping first leaves the old id behind, so its late end event cannot finish the new text.
  if (Busy()) Stop();
  ISpeechFamily* family = Chosen();
  if (text.empty() || !family) return;
  // Ids start at 1 and only grow, so Current_ == 0 always means that no text is current.
  Current_ = ++NextId_;
  // The watchdog is armed before the hand-over, so a family that never reports still ends in an
  // error.
  Watchdog_->Arm(Current_);
  try {
    family->Speak(Current_, text);
  } catch (...) {
    // The id and the watchdog are undone before rethrowing, so Busy is false again.
    Current_ = 0;
    Watchdog_->Disarm();
    throw;
  }
}

// Stop never calls SpeakDone; the old text's late events are dropped because Current_ is now 0.
void TMultiSapiEngines::Stop() {
  const TStateWatch watch(*this);
  Current_ = 0;
  Watchdog_->Disarm();
  Speaking_ = false;
  Paused_ = false;
  if (ISpeechFamily* family = Chosen()) family->Cancel();
}

void TMultiSapiEngines::Pause() {
  const TStateWatch watch(*this);
  // Pausing needs Speaking_, which only a start or word event sets. The watchdog is disarmed
  // because a paused engine reports nothing.
  if (!Speaking_ || Paused_) return;
  ISpeechFamily* family = Chosen();
  if (!family) return;
  family->Pause();
  Paused_ = true;
  Watchdog_->Disarm();
}

void TMultiSapiEngines::Resume() {
  const TStateWatch watch(*this);
  if (!Paused_ || !Speaking_) return;
  ISpeechFamily* family = Chosen();
  if (!family) return;
  family->Resume();
  Paused_ = false;
  // Rearming restarts the full limit for the same utterance.
  Watchdog_->Arm(Current_);
}

void TMultiSapiEngines::Hook(ISpeechClient* client) {
  ISpeechClient* previous = Client_;
  Client_ = client;
  // Hooking the same client again does not notify it.
  if (previous && previous != client) previous->SpeechTakenOver();
}

void TMultiSapiEngines::Unhook(ISpeechClient* client) {
  if (Client_ == client) Client_ = nullptr;
}

std::uint64_t TMultiSapiEngines::Subscribe(std::function<void()> changed) {
  // Subscription ids start at 1.
  Subscribers_.emplace_back(++LastSubscription_, std::move(changed));
  return LastSubscription_;
}

void TMultiSapiEngines::Unsubscribe(std::uint64_t subscription) {
  std::erase_if(Subscribers_, [subscription](const auto& s) { return s.first == subscription; });
}

void TMultiSapiEngines::Handle(TEventKind kind, TUtteranceId id, std::int32_t position,
                               const std::string& error) {
  const TStateWatch watch(*this);
  // Id 0 never belongs to a text that was handed over.
  if (id == 0 || id != Current_) return;
  switch (kind) {
    case TEventKind::Start:
      Speaking_ = true;
      if (Client_) Client_->SpeakPosition(0);
      break;
    case TEventKind::Word:
      Speaking_ = true;
      if (Client_) Client_->SpeakPosition(position);
      break;
    case TEventKind::End: Finish({}); break;
    case TEventKind::Error:
      // An exception from Cancel is swallowed so Finish still runs and the client hears the
      // original error.
      try {
        if (ISpeechFamily* family = Chosen()) family->Cancel();
      } catch (const std::exception&) {
        // The failure is being reported already.
      }
      Finish(error.empty() ? std::string("the speech engine failed") : error);
      break;
  }
}

// State is cleared before SpeakDone, so a client that speaks its next text from SpeakDone finds
// Busy false. That nested Speak reports its own change through its own TStateWatch.
void TMultiSapiEngines::Finish(const std::string& error) {
  Current_ = 0;
  Watchdog_->Disarm();
  Speaking_ = false;
  Paused_ = false;
  if (Client_) Client_->SpeakDone(error);
}

}  // namespace quenby
