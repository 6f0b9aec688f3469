// From Enter on a row of a folder of message files to the message window
// showing the body, painted: the window's creation, the message read from
// its file and parsed, the pane filled, the first paint. A 5 KB message
// and a 5 MB body. Offscreen; prints the best of five runs in milliseconds.
#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "MesgDisplayBench.h"
#include "app/MEditForm.h"
#include "app/ManagerForm.h"
#include "app/MesgEditor.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "controls/EventWait.h"
#include "controls/FindRichEdit.h"
#include "model/mail/qt/MesgListView.h"

int main(int argc, char** argv) {
  using namespace quenby;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  char pattern[] = "/tmp/bench-mesg-window-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const std::size_t sizes[] = {std::size_t{5} << 10, std::size_t{5} << 20};
  for (const std::size_t size : sizes)
    std::ofstream(folder / (std::to_string(size) + ".eml"), std::ios::binary)
        << bench::BenchMessage(size);
  {
    TQtStoreDialogs dialogs;
    const TExplorerContext context = BuiltInExplorerContext(nullptr, &dialogs);
    TManagerForm manager((folder / "options.ini").string(), nullptr);
    TTriForm* explorer = NewExplorer(manager, context, ekEmlFiles);
    explorer->OpenLocation(folder.string());
    TMesgListView* list = explorer->MesgList();
    ProcessEventsUntil([&] { return list->Count() == 2 && !explorer->Loading(); }, 20000);
    for (int row = 0; row < 2; ++row) {
      list->SetItemIndex(row);
      QApplication::processEvents();
      double best = 1e9;
      int lines = 0;
      for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &enter);
        QApplication::processEvents();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        auto* window = qobject_cast<TMEditForm*>(manager.TaskWindows().back());
        lines = window ? window->MesgPane()->Body()->document()->blockCount() : 0;
        delete window;
      }
      std::printf("%s: %.1f ms (%d lines)\n", list->MesgName().c_str(), best, lines);
    }
    manager.SetTerminating();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
