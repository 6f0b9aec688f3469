/*
 * Speaks one message through the speech engines, or with --wav writes the speech to a WAV file
 * instead. The message is found by key, loaded, and handed to a reader that sees a one-message
 * list; the event queue then runs until the reader leaves speak mode. For a file, the eSpeak
 * family retrieves samples into a vector under a mutex; otherwise eSpeak plays them and a
 * TSpeechdFamily fills the second slot. Options come from options.ini in the options folder when
 * given, then the engines are probed and a voice chosen.
 */
#include <mutex>
#include <stdexcept>

#include "cli/ToolStores.h"
#include "cli/Verbs.h"
#include "settings/IniFiler.h"
#include "settings/SafeFileWriter.h"
#include "settings/WideText.h"
#include "speech/EspeakFamily.h"
#include "speech/MesgFieldTexts.h"
#include "speech/SpeechdFamily.h"
#include "speech/WavFile.h"
#include "text/MimeMessage.h"

namespace quenby::cli {

namespace {

using namespace std::chrono_literals;

constexpr const char16_t* kFallbackVoice = u"eSpeak NG English (Great Britain)";

// The one message, at its place in the store's list: its number is
// spoken as the window would, and reading stops after it.
class TOneMesgList : public IReaderList {
 public:
  explicit TOneMesgList(std::int64_t index) : Index_(index) {}
  std::int64_t Count() const override { return Index_ + 1; }
  std::int64_t SelectedIndex() const override { return Index_; }
  // Selection never moves: the list holds only this message.
  void Select(std::int64_t) override {}

 private:
  std::int64_t Index_;
};

// A named voice must belong to a known family or the run fails; without one, a family already
// chosen by the options is kept, then the fallback voice, then the first listed engine is tried.
void ChooseVoice(TSpeechOptions& options, const std::string& voice) {
  if (!voice.empty()) {
    options.SetEngineName(Utf8ToUtf16(voice));
    if (options.FamilyOf(Utf8ToUtf16(voice)) == efNone)
      throw std::runtime_error("no speech voice '" + voice + "'");
    return;
  }
  if (options.Family() != efNone) return;
  options.SetEngineName(kFallbackVoice);
  std::vector<std::u16string> names;
  options.ListEngines(&names);
  if (options.Family() == efNone && !names.empty()) options.SetEngineName(names.front());
  if (options.Family() != efNone) return;
  std::string reasons;
  // The failure names each probe error of both families, each after "; ".
  for (TEngineFamily family : {efSapi4, efSapi5})
    if (!options.ProbeError(family).empty()) reasons += "; " + options.ProbeError(family);
  throw std::runtime_error("no speech engine" + reasons);
}

}  // namespace

int RunSpeak(const TCommandLine& line, TPrinter& printer) {
  TToolStore store = OpenToolStore(line, printer);
  const auto& items = store.Items;
  const std::int64_t index = items->IndexOfKey(line.Key);
  const TMesgItem* item = items->ItemAt(index);
  // A key not in the store leaves item null and the run fails with the key and the input.
  if (!item) throw std::runtime_error("no message with key " + line.Key + " in " + line.Input);
  TMimeMessage message;
  item->LoadMessage(message, false);
  store.Report(line, printer);

  std::mutex samplesMutex;
  std::vector<std::int16_t> samples;
  TSpeechFamilies families;
  if (!line.WavFile.empty()) {
    families.Sapi4 = std::make_unique<TEspeakFamily>(
        TEspeakOutput::Retrieval, [&](const std::int16_t* data, std::size_t count) {
          std::lock_guard lock(samplesMutex);
          samples.insert(samples.end(), data, data + count);
        });
  } else {
    families.Sapi4 = std::make_unique<TEspeakFamily>(TEspeakOutput::Playback);
    families.Sapi5 = std::make_unique<TSpeechdFamily>();
  }
  TSpeechEventQueue queue;
  TSpeechOptions options(std::move(families), queue);
  if (!line.OptionsDir.empty()) {
    // A trailing slash is not doubled: both "/opts/" and "/opts" give "/opts/options.ini".
    TIniFiler filer(line.OptionsDir + (line.OptionsDir.back() == '/' ? "" : "/") + "options.ini");
    filer.ReadObject(&options);
  }
  // Waits up to 60 seconds for the engines' probes, so that ChooseVoice sees which families
  // answered.
  queue.RunUntil([&] { return options.Probed(); }, 60s);
  ChooseVoice(options, line.Voice);

  TOneMesgList list(index);
  TMesgTextPane pane(message);
  TMesgReader reader(options, list, pane, queue, TReaderTexts::FromLanguage());
  std::string error;
  // Only the last error is kept; it fails the run once the queue has stopped.
  reader.OnError = [&](const std::string& e) { error = e; };
  reader.Start();
  // The engine's watchdog ends a text that never finishes.
  queue.RunUntil([&] { return !reader.SpeakMode(); }, std::chrono::hours(24));
  if (!error.empty()) throw std::runtime_error("speech failed: " + error);
  if (!line.WavFile.empty()) {
    // The rate takes the engine's lock, which its callback holds while it
    // takes samplesMutex: ask first.
    const std::int32_t rate = TEspeakFamily::SampleRate();
    std::lock_guard lock(samplesMutex);
    SaveFileWhole(line.WavFile, WavFileBytes(samples, rate));
  }
  return 0;
}

}  // namespace quenby::cli
