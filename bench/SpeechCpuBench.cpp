// The GUI thread's CPU while an explorer window reads a long body aloud
// (goal: under 5%), on the offscreen platform. eSpeak NG synthesises into
// a sink that takes the samples at the rate a sound device plays them, so
// its word events come as fast as in a real reading; each moves the
// body's caret. Prints the GUI thread's and the process's CPU against the
// wall time of the reading, and the words followed.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "TempDir.h"
#include "app/ManagerForm.h"
#include "app/MesgEditor.h"
#include "app/QtSpeechDispatcher.h"
#include "app/TestStore.h"
#include "app/TriForm.h"
#include "controls/FindRichEdit.h"
#include "model/mail/qt/MesgListView.h"
#include "platform/Registry.h"
#include "settings/FakeDialogs.h"
#include "settings/GlobStrings.h"
#include "settings/Options.h"
#include "speech/EspeakFamily.h"

namespace {

using namespace quenby;

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// About 300 KB of prose in 4,000 lines.
std::string LongBody() {
  static const char* kWords[] = {"the",    "message", "arrives", "late",  "every", "morning",
                                 "before", "coffee",  "and",     "after", "rain",  "stops"};
  std::string body;
  for (int line = 0; line < 4000; ++line) {
    for (int w = 0; w < 12; ++w) body += std::string(w ? " " : "") + kWords[(line + w * 7) % 12];
    body += ".\r\n";
  }
  return body;
}

// The library's rate, read once it is known: asking it from the sample
// sink would wait on the library's lock, held while it synthesises.
std::atomic<std::int32_t> Rate{22050};

// Takes the samples in real time, as a sound device would.
void PlayAtDeviceRate(const std::int16_t*, std::size_t count) {
  std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / Rate.load()));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

  test::TTempDir dir;
  const test::TTestMailboxes boxes = {
      {"/m/box", {{"k1", "From: Ann <ann@x.org>\r\nSubject: Long\r\n\r\n" + LongBody()}}}};
  TExplorerStores stores;
  stores[ekUnixBox] = [&boxes] { return std::make_unique<test::TTestStore>(boxes, false); };
  TMemoryRegistry registry;
  test::TFakeDialogs dialogs;
  TOptionsFactories factories;
  factories.SpeechOptions = [] {
    return MakeQtSpeechOptions(TSpeechFamilies{
        std::make_unique<TEspeakFamily>(TEspeakOutput::Retrieval, PlayAtDeviceRate), nullptr});
  };
  TOptions options(registry, dialogs, std::move(factories));
  auto& speech = static_cast<TSpeechOptions&>(*options.SpeechOptions());
  while (!speech.Probed()) RunEvents(10);
  Rate = std::max(TEspeakFamily::SampleRate(), 1);
  std::vector<std::u16string> voices;
  speech.ListEngines(&voices);
  if (voices.empty()) {
    std::fprintf(stderr, "eSpeak NG has no voice here: %s\n", speech.ProbeError(efSapi4).c_str());
    return 1;
  }
  speech.SetEngineName(voices.front());
  speech.FromAddr = speech.ToAddr = oaNone;
  speech.Date = speech.MesgNumber = false;
  speech.Subj = soNever;

  TExplorerContext context;
  context.Stores = &stores;
  context.Options = &options;
  TManagerForm manager(dir / "options.ini", nullptr);
  RegisterExplorer(manager, context);
  TTriForm* window = NewExplorer(manager, context, ekUnixBox);
  window->OpenLocation("/m/box");
  window->show();
  while (window->MesgList()->Count() == 0) RunEvents(10);
  RunEvents(500);

  QTextEdit* body = static_cast<TMesgEditor*>(window->MesgPane()->Widget())->Body();
  int words = 0;
  QObject::connect(body, &QTextEdit::cursorPositionChanged, [&words] { ++words; });
  const double wall0 = CpuMs(CLOCK_MONOTONIC);
  const double gui0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  window->findChild<QAction*>(QStringLiteral("AStartSpeak"))->trigger();
  RunEvents(seconds * 1000);
  const double wall = CpuMs(CLOCK_MONOTONIC) - wall0;
  const double gui = CpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
  const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
  window->findChild<QAction*>(QStringLiteral("AStopSpeak"))->trigger();
  std::printf(
      "reading aloud %.0f s: %d words followed, GUI thread %.0f ms CPU (%.2f%%), "
      "process %.0f ms (%.1f%%)\n",
      wall / 1e3, words, gui, 100 * gui / wall, process, 100 * process / wall);
  manager.SetTerminating();
  return 0;
}
