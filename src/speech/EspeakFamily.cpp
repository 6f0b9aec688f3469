/*
 * Drives the eSpeak NG library for one speech family: Speak, Pause, Resume and Cancel only queue a
 * job in Pending_ and set Wanted_, and a worker thread takes the job and synthesises it under a
 * process-wide library lock. The library calls SynthCallback, which finds the running job through
 * a thread-local context, forwards samples, reports each new word as a UTF-16 offset and aborts
 * once Wanted_ no longer names the job. The family lock guards jobs and settings, the library lock
 * every library call, and none of the methods here takes both at once.
 */
#include "speech/EspeakFamily.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <stdexcept>

#include "settings/WideText.h"
#include "speech/CodePoints.h"

namespace quenby {

namespace {

// Buffer length in milliseconds handed to espeak_Initialize; the callback receives samples and
// events in pieces of about this length.
constexpr int kBufferMs = 100;

// The library keeps global state: every call goes under this lock, and its
// one initialisation is recorded here.
struct TLibrary {
  std::mutex Mutex;
  bool Tried = false;
  TEspeakOutput Output = TEspeakOutput::Retrieval;
  std::int32_t SampleRate = 0;
  std::string Error;
};

TLibrary& Library() {
  static TLibrary library;
  return library;
}

// Called with the library's lock held.
void Initialise(TLibrary& lib, TEspeakOutput output) {
  if (!lib.Tried) {
    // Set before the call so a failed initialisation is not retried; its error is kept and thrown
    // by every later call.
    lib.Tried = true;
    lib.Output = output;
    // Synchronous modes deliver the callback on the calling thread, so the
    // worker sees its own word events; without DONT_EXIT missing voice data
    // would end the process.
    const int rate = espeak_Initialize(
        output == TEspeakOutput::Playback ? AUDIO_OUTPUT_SYNCH_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS,
        kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
      lib.Error = "eSpeak NG could not be initialised (voice data missing?)";
    else
      lib.SampleRate = rate;
  }
  if (!lib.Error.empty()) throw std::runtime_error(lib.Error);
  if (lib.Output != output)
    throw std::logic_error("eSpeak NG is initialised once per process, with another output");
}

// Points at the family's wanted id and last word and at Synthesize's locals, so it is valid only
// while espeak_Synth runs.
struct TSynthContext {
  const std::atomic<TUtteranceId>* Wanted;
  std::atomic<std::int64_t>* LastWord;
  TUtteranceId Id;
  const TCodePointMap* Map;
  std::int64_t From;
  std::int64_t LastEmitted;
  ISpeechSink* Sink;
  const TSampleSink* Samples;
};

// Synthesis is started with no user data, so the callback finds its job through this pointer,
// which Synthesize sets on its own thread.
thread_local TSynthContext* Context = nullptr;

int SynthCallback(short* wav, int count, espeak_EVENT* events) {
  TSynthContext* c = Context;
  // Null outside Synthesize, as during the playback test in Probe, where the callback lets
  // synthesis go on.
  if (!c) return 0;
  // Returning 1 asks the library to abort the synthesis.
  if (c->Wanted->load() != c->Id) return 1;
  if (wav && count > 0 && *c->Samples) (*c->Samples)(wav, static_cast<std::size_t>(count));
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_WORD) continue;
    // 1-based code points; every buffer of a long word repeats its event.
    const std::int64_t cp = c->From + e->text_position - 1;
    if (cp <= c->LastEmitted) continue;
    c->LastEmitted = cp;
    c->LastWord->store(cp);
    if (c->Sink) c->Sink->OnWord(c->Id, c->Map->Utf16Offset(cp));
  }
  // Checked again after the sink calls, so a cancel made from inside them stops synthesis at once.
  return c->Wanted->load() != c->Id ? 1 : 0;
}

}  // namespace

// Worker_ is declared last, so the thread starts only after every other member is built.
TEspeakFamily::TEspeakFamily(TEspeakOutput output, TSampleSink samples)
    : Output_(output), Samples_(std::move(samples)), Worker_([this] { Run(); }) {}

TEspeakFamily::~TEspeakFamily() {
  {
    std::lock_guard lock(Mutex_);
    Quit_ = true;
    // A zero Wanted_ makes a running synthesis abort at its next buffer, so the join does not wait
    // for the whole text.
    Wanted_ = 0;
  }
  Wake_.notify_all();
  Worker_.join();
}

std::int32_t TEspeakFamily::SampleRate() {
  TLibrary& lib = Library();
  std::lock_guard lock(lib.Mutex);
  return lib.SampleRate;
}

std::vector<std::u16string> TEspeakFamily::Probe() {
  TLibrary& lib = Library();
  std::vector<std::pair<std::u16string, std::string>> voices;
  {
    std::lock_guard lock(lib.Mutex);
    Initialise(lib, Output_);
    espeak_SetSynthCallback(SynthCallback);
    if (Output_ == TEspeakOutput::Playback) {
      // Without a sound device the synthesis fails at once; silence tells.
      espeak_SetParameter(espeakVOLUME, 0, 0);
      // The test runs with no context set, so no events reach a sink; the default volume is
      // restored after it, and Synthesize sets each job's own volume anyway.
      const espeak_ERROR e =
          espeak_Synth("a", 2, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
      espeak_SetParameter(espeakVOLUME, TVoiceSettings{}.Volume, 0);
      if (e != EE_OK) throw std::runtime_error("eSpeak NG cannot play sound (no sound device)");
    }
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (std::size_t i = 0; list && list[i]; ++i)
      if (list[i]->name && list[i]->identifier)
        voices.emplace_back(Utf8ToUtf16(std::string("eSpeak NG ") + list[i]->name),
                            list[i]->identifier);
  }
  // The library lock is released before the family lock is taken.
  std::vector<std::u16string> names;
  for (const auto& voice : voices) names.push_back(voice.first);
  std::lock_guard lock(Mutex_);
  Voices_ = std::move(voices);
  return names;
}

void TEspeakFamily::Select(const std::u16string& voice) {
  std::lock_guard lock(Mutex_);
  // A name not in the list leaves the voice unchanged; a new voice applies from the next job the
  // worker takes.
  for (const auto& [name, identifier] : Voices_)
    if (name == voice) Settings_.Identifier = identifier;
}

void TEspeakFamily::Start(TJob job) {
  // Called with Mutex_ held; a job not yet taken is replaced, and the new Wanted_ makes any
  // running synthesis abort.
  Pending_ = std::move(job);
  Wanted_ = Pending_->Id;
  Wake_.notify_all();
}

void TEspeakFamily::Speak(TUtteranceId id, const std::u16string& text) {
  std::lock_guard lock(Mutex_);
  Paused_.reset();
  Current_ = TJob{id, text, 0, false};
  Start(Current_);
}

void TEspeakFamily::Pause() {
  std::lock_guard lock(Mutex_);
  if (Wanted_ == 0) return;
  if (Pending_) {
    // A job not yet begun is kept whole, with its own start point and Resumed flag.
    Paused_ = std::move(Pending_);
    Pending_.reset();
  } else {
    // Resumed keeps OnStart from being reported twice, and the word begun last is said again on
    // Resume; the zero Wanted_ below abandons the synthesis without OnEnd.
    Paused_ = TJob{Current_.Id, Current_.Text, LastWord_.load(), true};
  }
  Wanted_ = 0;
}

void TEspeakFamily::Resume() {
  std::lock_guard lock(Mutex_);
  if (!Paused_) return;
  TJob job = std::move(*Paused_);
  Paused_.reset();
  Start(std::move(job));
}

void TEspeakFamily::Cancel() {
  std::lock_guard lock(Mutex_);
  Pending_.reset();
  Paused_.reset();
  // A zero Wanted_ abandons the running text, and Run reports nothing for it.
  Wanted_ = 0;
}

TSpeechRange TEspeakFamily::Range(TSpeechParam param) const {
  switch (param) {
    // Set clamps values into these bounds; a volume of 250 becomes 200.
    case TSpeechParam::Speed: return {true, espeakRATE_MINIMUM, espeakRATE_MAXIMUM};
    case TSpeechParam::Pitch: return {true, 0, 100};
    case TSpeechParam::Volume: return {true, 0, 200};
  }
  return {};
}

std::int32_t TEspeakFamily::Get(TSpeechParam param) const {
  std::lock_guard lock(Mutex_);
  switch (param) {
    case TSpeechParam::Speed: return Settings_.Speed;
    case TSpeechParam::Pitch: return Settings_.Pitch;
    case TSpeechParam::Volume: return Settings_.Volume;
  }
  return 0;
}

void TEspeakFamily::Set(TSpeechParam param, std::int32_t value) {
  const TSpeechRange range = Range(param);
  value = std::clamp(value, range.Min, range.Max);
  std::lock_guard lock(Mutex_);
  switch (param) {
    case TSpeechParam::Speed: Settings_.Speed = value; break;
    case TSpeechParam::Pitch: Settings_.Pitch = value; break;
    case TSpeechParam::Volume: Settings_.Volume = value; break;
  }
}

void TEspeakFamily::Run() {
  for (;;) {
    TJob job;
    TVoiceSettings settings;
    {
      std::unique_lock lock(Mutex_);
      Wake_.wait(lock, [this] { return Quit_ || Pending_; });
      if (Quit_) return;
      job = std::move(*Pending_);
      Pending_.reset();
      // A job whose id is no longer wanted is dropped without events.
      if (Wanted_ != job.Id) continue;
      settings = Settings_;
      // Set before synthesis, so a Pause ahead of the first word resumes from the job's own start.
      LastWord_ = job.FromCodePoint;
    }
    const TOutcome outcome = Synthesize(job, settings);
    ISpeechSink* sink = Sink_;
    // An abandoned or unwanted text reports nothing.
    if (Wanted_ != job.Id || !sink) continue;
    if (outcome == TOutcome::Failed)
      sink->OnError(job.Id, Output_ == TEspeakOutput::Playback
                                ? "eSpeak NG cannot play sound (no sound device)"
                                : "eSpeak NG failed to synthesise the text");
    else if (outcome == TOutcome::Finished)
      sink->OnEnd(job.Id);
  }
}

TEspeakFamily::TOutcome TEspeakFamily::Synthesize(const TJob& job, const TVoiceSettings& settings) {
  const TCodePointMap map(job.Text);
  // Only the text from the resume point is sent, so the library's positions count from
  // FromCodePoint.
  const std::string utf8 =
      Utf16ToUtf8(std::u16string_view(job.Text).substr(map.Utf16Offset(job.FromCodePoint)));
  ISpeechSink* sink = Sink_;
  if (!job.Resumed && sink) sink->OnStart(job.Id);
  // LastEmitted starts one below From so a word beginning at From itself is reported.
  TSynthContext context{&Wanted_, &LastWord_,        job.Id,
                        &map,     job.FromCodePoint, job.FromCodePoint - 1,
                        sink,     &Samples_};
  TLibrary& lib = Library();
  // Held for the whole synthesis: the library's settings are global, so each job sets voice, rate,
  // pitch and volume again, and another family's worker waits here.
  std::lock_guard lock(lib.Mutex);
  if (!settings.Identifier.empty()) espeak_SetVoiceByName(settings.Identifier.c_str());
  espeak_SetParameter(espeakRATE, settings.Speed, 0);
  espeak_SetParameter(espeakPITCH, settings.Pitch, 0);
  espeak_SetParameter(espeakVOLUME, settings.Volume, 0);
  Context = &context;
  // The length includes the terminating NUL of c_str.
  const espeak_ERROR e = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, nullptr, nullptr);
  Context = nullptr;
  // Checked first, so a text aborted by the callback counts as abandoned whatever error the
  // library returns.
  if (Wanted_ != job.Id) return TOutcome::Abandoned;
  return e == EE_OK ? TOutcome::Finished : TOutcome::Failed;
}

}  // namespace quenby
