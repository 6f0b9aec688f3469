// From a selected message to its body shown in the pane: the whole parse,
// the display pipeline and the pane's first screen, for a 5 KB message and
// a 5 MB body; then how long the rest of the body takes to go in behind
// it and the longest time the event loop went unserved meanwhile. Times
// are wall clock and, as a shared machine inflates those, the GUI
// thread's own CPU time. Offscreen; the best of five runs in milliseconds.
#include <time.h>

#include <QApplication>
#include <QTextBlock>
#include <chrono>
#include <cstdio>

#include "EventTicks.h"
#include "MesgDisplayBench.h"
#include "app/MesgEditor.h"
#include "controls/FindRichEdit.h"

namespace {

struct TClock {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  double Cpu = CpuMs();

  static double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }
  double WallMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Wall)
        .count();
  }
  double CpuSinceMs() const { return CpuMs() - Cpu; }
};

struct TBest {
  double Wall = 1e9;
  double Cpu = 1e9;
  void Take(const TClock& clock) {
    Wall = std::min(Wall, clock.WallMs());
    Cpu = std::min(Cpu, clock.CpuSinceMs());
  }
};

// The body's last line is one of the message's own, not an empty one.
bool BodyComplete(const QTextDocument& body) {
  const QString last = body.lastBlock().text();
  return last.startsWith(QStringLiteral("Some words")) || last.startsWith(QStringLiteral("> "));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quenby::TMesgEditor editor(nullptr, nullptr);
  editor.Init();
  editor.resize(800, 600);
  editor.show();
  for (const std::size_t size : {std::size_t{5} << 10, std::size_t{5} << 20}) {
    const std::string text = quenby::bench::BenchMessage(size);
    TBest shown;
    TBest whole;
    double gap = 1e9;
    for (int run = 0; run < 5; ++run) {
      // From an empty pane, as when the previous message was small.
      editor.ClearMesg();
      QApplication::processEvents();
      quenby::bench::TEventTicks ticks;
      const TClock clock;
      quenby::TMimeMessage message;
      message.Parse(text, false);
      editor.LoadMesg(message, text, false);
      QApplication::processEvents();
      shown.Take(clock);
      const qint64 from = ticks.Now();
      while (!BodyComplete(*editor.Body()->document()))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      whole.Take(clock);
      QApplication::processEvents();
      gap = std::min(gap, ticks.LongestGapAfterMs(from));
    }
    std::printf(
        "%zu bytes: first screen %.1f ms (CPU %.1f), whole body %.1f ms (CPU %.1f, %d lines), "
        "longest gap %.1f ms\n",
        text.size(), shown.Wall, shown.Cpu, whole.Wall, whole.Cpu,
        editor.Body()->document()->blockCount(), gap);
  }
  return 0;
}
