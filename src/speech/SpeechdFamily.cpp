/*
 * Implements ISpeechFamily over libspeechd. Probe opens a threaded connection, registers the
 * object in a table keyed by client id so the library's callbacks can reach it, lists each
 * module's voices, and waits for a silent test text to end. Speak sends SSML with a mark before
 * each word naming its UTF-16 offset, and maps the daemon's message id to the switch's utterance
 * id. Notify turns callbacks back into sink events, holding those that arrive before Speak has
 * recorded the message id.
 */
#include "speech/SpeechdFamily.h"

#include <libspeechd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <stdexcept>

#include "settings/WideText.h"

namespace quenby {

namespace {

// Families by client id, for the library's callbacks.
std::mutex TableMutex;
std::map<int, TSpeechdFamily*>& Table() {
  // Never destroyed: a family abandoned to a detached thread may still
  // erase itself while the process exits.
  static auto* table = new std::map<int, TSpeechdFamily*>;
  return *table;
}

// TableMutex stays held through Notify, so the destructor's erase waits for any callback already
// in progress.
void Dispatch(std::size_t msgId, std::size_t clientId, SPDNotificationType type, const char* mark) {
  std::lock_guard lock(TableMutex);
  const auto it = Table().find(static_cast<int>(clientId));
  if (it != Table().end()) it->second->Notify(msgId, type, mark);
}

void OnPlain(std::size_t msgId, std::size_t clientId, SPDNotificationType type) {
  Dispatch(msgId, clientId, type, nullptr);
}

void OnMark(std::size_t msgId, std::size_t clientId, SPDNotificationType type, char* mark) {
  Dispatch(msgId, clientId, type, mark);
}

// This rejects control characters other than tab, newline and carriage return, and rejects 0xFFFE
// and 0xFFFF.
bool XmlChar(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// 0xA0 is the no-break space.
bool Blank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0xA0;
}

SPDConnection* Connection(void* connection) {
  return static_cast<SPDConnection*>(connection);
}

constexpr auto kProbeAnswer = std::chrono::seconds(5);

}  // namespace

// For example, "Hi you" becomes <speak><mark name="0"/>Hi <mark name="3"/>you</speak>. Offsets
// count code units of the input, so escaping does not shift them, and each disallowed character
// becomes a space that also ends a word.
std::string SpeechdMarkup(std::u16string_view text) {
  std::u16string out = u"<speak>";
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool blank = Blank(c) || !XmlChar(c);
    if (!blank && !inWord) out += u"<mark name=\"" + Utf8ToUtf16(std::to_string(i)) + u"\"/>";
    inWord = !blank;
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += XmlChar(c) ? c : u' ';
    }
  }
  out += u"</speak>";
  return Utf16ToUtf8(out);
}

TSpeechdFamily::~TSpeechdFamily() {
  // Only a Probe that opened a connection registered the object. The object is unregistered before
  // the connection closes, so no callback reaches it afterwards.
  if (!Connection_) return;
  {
    std::lock_guard lock(TableMutex);
    Table().erase(ClientId_);
  }
  spd_cancel(Connection(Connection_));
  spd_close(Connection(Connection_));
}

void TSpeechdFamily::Check(int result, const char* what) const {
  if (result < 0) throw std::runtime_error(std::string("speech-dispatcher refused ") + what);
}

std::vector<std::u16string> TSpeechdFamily::Probe() {
  char* error = nullptr;
  SPDConnection* c =
      spd_open2("quenby-mailer", "speech", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  if (!c) {
    const std::string reason = error ? error : "no connection";
    std::free(error);
    throw std::runtime_error("speech-dispatcher is not available: " + reason);
  }
  Connection_ = c;
  ClientId_ = spd_get_client_id(c);
  // SPD_MODE_THREADED delivers these callbacks on the library's own thread, not the owning thread.
  c->callback_begin = c->callback_end = c->callback_cancel = OnPlain;
  c->callback_pause = c->callback_resume = OnPlain;
  c->callback_im = OnMark;
  {
    std::lock_guard lock(TableMutex);
    Table()[ClientId_] = this;
  }
  Check(spd_set_notification_on(c, SPD_ALL), "notifications");
  Check(spd_set_data_mode(c, SPD_DATA_SSML), "SSML");

  std::vector<std::u16string> names;
  char** modules = spd_list_modules(c);
  for (std::size_t m = 0; modules && modules[m]; ++m) {
    // A module whose output cannot be set is skipped.
    if (spd_set_output_module(c, modules[m]) < 0) continue;
    SPDVoice** voices = spd_list_synthesis_voices(c);
    for (std::size_t v = 0; voices && voices[v]; ++v) {
      if (!voices[v]->name) continue;
      const std::u16string name =
          Utf8ToUtf16(std::string("speech-dispatcher ") + modules[m] + ": " + voices[v]->name);
      // Names take the form "speech-dispatcher <module>: <voice>". A duplicate name is neither
      // stored nor listed again.
      if (Voices_.emplace(name, TVoice{modules[m], voices[v]->name}).second) names.push_back(name);
    }
    free_spd_voices(voices);
  }
  free_spd_modules(modules);

  // A daemon without a sound device accepts texts and never finishes them:
  // only a silent utterance that ends proves the family can speak.
  std::mutex m;
  std::condition_variable ended;
  bool done = false;
  struct TProbeSink : ISpeechSink {
    std::mutex& M;
    std::condition_variable& Ended;
    bool& Done;
    TProbeSink(std::mutex& mm, std::condition_variable& e, bool& d) : M(mm), Ended(e), Done(d) {}
    void Finish() {
      std::lock_guard lock(M);
      Done = true;
      Ended.notify_all();
    }
    void OnStart(TUtteranceId) override {}
    void OnWord(TUtteranceId, std::int32_t) override {}
    void OnEnd(TUtteranceId) override { Finish(); }
    void OnError(TUtteranceId, const std::string&) override { Finish(); }
  } probe(m, ended, done);
  // During the test, events go to this local sink.
  Sink_ = &probe;
  // With no voices, Voice_.Module stays empty and Speak leaves the daemon's current module and
  // voice in place.
  if (!names.empty()) Select(names.front());
  const std::int32_t volume = Volume_;
  // Volume 0 maps to 0*2-100 = -100 in Speak, the lowest value; the saved volume is restored right
  // after.
  Volume_ = 0;
  Speak(1, u"a");
  Volume_ = volume;
  bool answered;
  {
    std::unique_lock lock(m);
    answered = ended.wait_for(lock, kProbeAnswer, [&] { return done; });
  }
  // The test text is cancelled whether or not it ended, so nothing is left playing.
  Cancel();
  Sink_ = nullptr;
  if (!answered) throw std::runtime_error("speech-dispatcher does not answer (no sound device?)");
  return names;
}

void TSpeechdFamily::Select(const std::u16string& voice) {
  const auto it = Voices_.find(voice);
  if (it != Voices_.end()) Voice_ = it->second;
}

void TSpeechdFamily::Speak(TUtteranceId id, const std::u16string& text) {
  Cancel();
  SPDConnection* c = Connection(Connection_);
  if (!Voice_.Module.empty()) {
    Check(spd_set_output_module(c, Voice_.Module.c_str()), "the voice's module");
    Check(spd_set_synthesis_voice(c, Voice_.Name.c_str()), "the voice");
  }
  // Speed and pitch from -10 to 10 become -100 to 100, and volume from 0 to 100 becomes -100 to
  // 100; for example, volume 50 maps to 0.
  Check(spd_set_voice_rate(c, Speed_ * 10), "the speed");
  Check(spd_set_voice_pitch(c, Pitch_ * 10), "the pitch");
  Check(spd_set_volume(c, Volume_ * 2 - 100), "the volume");
  const int msgId = spd_say(c, SPD_TEXT, SpeechdMarkup(text).c_str());
  Check(msgId, "the text");
  std::vector<TEvent> early;
  {
    // Callbacks for msgId may have run before spd_say returned. They wait in Early_ and are
    // replayed below, outside the lock.
    std::lock_guard lock(Mutex_);
    Current_ = static_cast<std::size_t>(msgId);
    Messages_[Current_] = id;
    const auto it = Early_.find(Current_);
    if (it != Early_.end()) {
      early = std::move(it->second);
      Early_.erase(it);
    }
  }
  for (const TEvent& event : early) Deliver(id, event);
}

void TSpeechdFamily::Notify(std::size_t msgId, int type, const char* mark) {
  TUtteranceId id = 0;
  {
    std::lock_guard lock(Mutex_);
    const auto it = Messages_.find(msgId);
    if (it == Messages_.end()) {
      // Events of a message with no mapping are held until Speak records it; Cancel discards them.
      Early_[msgId].push_back({type, mark ? mark : ""});
      return;
    }
    id = it->second;
    // The mapping is dropped once the message ends or is cancelled.
    if (type == SPD_EVENT_END || type == SPD_EVENT_CANCEL) Messages_.erase(it);
  }
  Deliver(id, {type, mark ? mark : ""});
}

void TSpeechdFamily::Deliver(TUtteranceId id, const TEvent& event) {
  // Events are dropped while no sink is set.
  ISpeechSink* sink = Sink_;
  if (!sink) return;
  switch (event.Type) {
    case SPD_EVENT_BEGIN: sink->OnStart(id); break;
    // The mark name is the word's offset, so atoi yields the position that SpeechdMarkup wrote.
    case SPD_EVENT_INDEX_MARK: sink->OnWord(id, std::atoi(event.Mark.c_str())); break;
    // A text cancelled by another client's speech counts as finished; the
    // switch drops the cancel of a text it left itself.
    case SPD_EVENT_END:
    case SPD_EVENT_CANCEL: sink->OnEnd(id); break;
    default: break;
  }
}

void TSpeechdFamily::Pause() {
  Check(spd_pause(Connection(Connection_)), "to pause");
  Paused_ = true;
}

void TSpeechdFamily::Resume() {
  Check(spd_resume(Connection(Connection_)), "to resume");
  Paused_ = false;
}

void TSpeechdFamily::Cancel() {
  {
    std::lock_guard lock(Mutex_);
    // With no current message, Cancel does nothing at all, including the resume below.
    if (Current_ == 0) return;
    Current_ = 0;
    Early_.clear();
  }
  Check(spd_cancel(Connection(Connection_)), "to stop");
  // A paused connection would keep the next text silent.
  if (Paused_) Resume();
}

TSpeechRange TSpeechdFamily::Range(TSpeechParam param) const {
  // Both ranges are always settable, and Set clamps to them.
  return param == TSpeechParam::Volume ? TSpeechRange{true, 0, 100} : TSpeechRange{true, -10, 10};
}

std::int32_t TSpeechdFamily::Get(TSpeechParam param) const {
  switch (param) {
    case TSpeechParam::Speed: return Speed_;
    case TSpeechParam::Pitch: return Pitch_;
    case TSpeechParam::Volume: return Volume_;
  }
  return 0;
}

void TSpeechdFamily::Set(TSpeechParam param, std::int32_t value) {
  const TSpeechRange range = Range(param);
  // For example, a volume of 150 is stored as 100.
  value = std::clamp(value, range.Min, range.Max);
  switch (param) {
    case TSpeechParam::Speed: Speed_ = value; break;
    case TSpeechParam::Pitch: Pitch_ = value; break;
    case TSpeechParam::Volume: Volume_ = value; break;
  }
}

}  // namespace quenby
