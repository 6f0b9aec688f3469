// From a selected message to its body shown in the pane: the whole parse,
// the display pipeline and the pane's filling (text at once, italics over
// the quote lines), for a 5 KB message and a 5 MB body. Offscreen; prints
// the best of five runs in milliseconds.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "MesgDisplayBench.h"
#include "app/MesgEditor.h"
#include "controls/FindRichEdit.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quenby::TMesgEditor editor(nullptr, nullptr);
  editor.Init();
  editor.resize(800, 600);
  editor.show();
  for (const std::size_t size : {std::size_t{5} << 10, std::size_t{5} << 20}) {
    const std::string text = quenby::bench::BenchMessage(size);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      quenby::TMimeMessage message;
      message.Parse(text, false);
      editor.LoadMesg(message, text);
      QApplication::processEvents();
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    std::printf("%zu bytes: %.1f ms (%d lines)\n", text.size(), best,
                editor.Body()->document()->blockCount());
  }
  return 0;
}
