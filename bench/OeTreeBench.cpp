// The folder tree of an Outlook Express store: first the records read and
// the tree built on this thread, each timed; then as the window builds it,
// the time from naming the folder list to the tree on screen, and the
// longest gap between two runs of the event loop meanwhile (the freeze).
//   bench_oe_tree FOLDERS.dbx   (offscreen platform)
// A crafted list to try it on: bench_dbx_generate --folder-chain OUT 100000
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <cstdlib>

#include "settings/GlobStrings.h"
#include "stores/OEFile.h"
#include "stores/OeFolderTree.h"
#include "stores/qt/OETreeView.h"

namespace {

void TimeAlone(const char* path) {
  using namespace quenby;
  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<Toe5_FolderInfo>> records;
  TOEFile file;
  file.OnFolder = [&](std::unique_ptr<Toe5_FolderInfo> info) {
    if (info) records.push_back(std::move(info));
  };
  file.OpenFile(path);
  file.ReadTree();
  const qint64 read = clock.restart();
  const std::size_t count = records.size();
  const TOeFolderNode tree = BuildOeFolderTree(std::move(records));
  std::printf("%zu records read %lld ms  tree built %lld ms\n", count, static_cast<long long>(read),
              static_cast<long long>(clock.elapsed()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_oe_tree FOLDERS.dbx\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  using namespace quenby;
  LoadLanguage(QUENBY_LANGUAGE_FILE);
  TimeAlone(argv[1]);
  TOETreeView tree;
  QElapsedTimer clock;
  qint64 built = -1, last = 0, longestGap = 0;
  tree.OnFoldersRead = [&](TOETreeView*) {
    built = clock.elapsed();
    QCoreApplication::exit(0);
  };
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
  });
  tick.start(1);
  QTimer::singleShot(600000, &app, &QCoreApplication::quit);
  clock.start();
  tree.SetDbxFileName(argv[1]);
  app.exec();
  longestGap = std::max(longestGap, clock.elapsed() - last);
  int nodes = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++nodes;
  std::printf("window: tree shown %lld ms  nodes shown %d  longest event gap %lld ms\n",
              static_cast<long long>(built), nodes, static_cast<long long>(longestGap));
  if (!tree.StatusText().isEmpty()) std::printf("%s\n", tree.StatusText().toUtf8().constData());
  return built < 0 ? 1 : 0;
}
