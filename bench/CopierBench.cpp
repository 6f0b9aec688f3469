// The copier on the offscreen platform, through the drag-and-drop service
// as a user reaches it:
//   bench_copier FOLDER.dbx COUNT TARGET-FOLDER   copies the first COUNT
//     messages of the folder by the clipboard (copy, then paste into a
//     folder of message files)
//   bench_copier --file FILE TARGET-FOLDER [CANCEL-MS]   drops FILE onto a
//     folder of message files; with CANCEL-MS, presses Cancel then
// Prints the wall time of each step, the peak resident memory and the
// longest gap between processed GUI events (goal: under 50 ms), and for a
// cancel the time from the press until the dialog is gone (goal: 200 ms).
#include <QApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "EventTicks.h"
#include "app/DropVirtualMesgs.h"
#include "controls/EventWait.h"
#include "controls/ThreadDialog.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/GlobStrings.h"
#include "stores/MesgFiles.h"
#include "stores/MesgOeItems.h"

namespace {

using namespace quenby;

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::unique_ptr<TMesgListView> FolderList(TVirtualDrop& service, const std::string& folder) {
  auto view = std::make_unique<TMesgListView>();
  auto items = std::make_unique<TMesgFileItems>();
  items->SetPath(folder);
  view->SetItems(std::move(items));
  view->StoreKind = TMesgListView::kMessageFiles;
  service.SetDropTarget(*view, true);
  return view;
}

int CopyByClipboard(TVirtualDrop& service, const char* dbx, int count, const std::string& target) {
  TMesgListView source;
  auto items = std::make_unique<TMesgOeItems>();
  TMesgOeItems& oe = *items;
  source.SetItems(std::move(items));
  source.StoreKind = TMesgListView::kOutlookExpress;
  oe.SetFile(dbx);
  if (!ProcessEventsUntil([&] { return source.Count() >= count && !oe.Loading(); }, 600000))
    return 1;
  source.selectionModel()->select(
      QItemSelection(source.model()->index(0, 0), source.model()->index(count - 1, 0)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  auto folder = FolderList(service, target);
  bench::TEventTicks ticks;
  const qint64 start = ticks.Now();
  source.Copy();
  const qint64 copied = ticks.Now();
  folder->Paste();
  const qint64 pasted = ticks.Now();
  std::printf(
      "messages %d of %d\ncopy %.0f ms, longest GUI gap during the copy %.0f ms (%.0f ms of CPU)\n",
      count, source.Count(), (copied - start) / 1e6, ticks.LongestGapAfterMs(start + 1, copied),
      ticks.LongestCpuGapAfterMs(start + 1, copied));
  std::printf(
      "paste %.0f ms, longest GUI gap during the paste %.0f ms (%.0f ms of CPU)\n"
      "peak memory %.0f MiB\n",
      (pasted - copied) / 1e6, ticks.LongestGapAfterMs(copied + 1),
      ticks.LongestCpuGapAfterMs(copied + 1), PeakMiB());
  return 0;
}

int DropFile(TVirtualDrop& service, const std::string& file, const std::string& target,
             int cancelMs) {
  auto folder = FolderList(service, target);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  bench::TEventTicks ticks;
  qint64 cancelled = 0;
  if (cancelMs > 0)
    QTimer::singleShot(cancelMs, [&] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TThreadDialog*>(window)) {
          cancelled = ticks.Now();
          dialog->CancelCopyButton()->click();
        }
    });
  const qint64 start = ticks.Now();
  service.Drop(*folder, data, TDropAction::Copy);
  const qint64 end = ticks.Now();
  std::printf("drop %.0f ms, longest GUI gap %.0f ms (%.0f ms of CPU), peak memory %.0f MiB\n",
              (end - start) / 1e6, ticks.LongestGapAfterMs(start + 1),
              ticks.LongestCpuGapAfterMs(start + 1), PeakMiB());
  if (cancelled) std::printf("cancel answered in %.0f ms\n", (end - cancelled) / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
  TVirtualDrop service;
  SetMesgDragService(&service);
  int result = 2;
  if (argc >= 4 && std::string(argv[1]) == "--file")
    result = DropFile(service, argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 0);
  else if (argc == 4)
    result = CopyByClipboard(service, argv[1], std::atoi(argv[2]), argv[3]);
  else
    std::fprintf(stderr,
                 "usage: bench_copier FOLDER.dbx COUNT TARGET | --file FILE TARGET [CANCEL-MS]\n");
  SetMesgDragService(nullptr);
  return result;
}
