// The explorer's search field over a small folder of message files, with
// the index in a cache folder of the test's own.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "DbxWriter.h"
#include "ExplorerTest.h"
#include "QtWait.h"
#include "TempDir.h"
#include "app/ExplorerSearch.h"
#include "app/StoreDialogs.h"
#include "app/TriForm.h"
#include "model/MultiReadSync.h"
#include "model/mail/qt/MesgListView.h"
#include "search/SearchIndex.h"
#include "search/SqliteDb.h"
#include "stores/MesgFiles.h"
#include "stores/MesgOeItems.h"

namespace quenby {
namespace {

void WriteMessage(const std::string& path, const std::string& subject, const std::string& body) {
  std::ofstream(path) << "From: Ann <ann@example.com>\r\nTo: bob@example.com\r\nSubject: "
                      << subject << "\r\nDate: Mon, 10 Mar 2003 12:00:00 +0000\r\n\r\n"
                      << body << "\r\n";
}

class TSaveDialogs : public IStoreDialogs {
 public:
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                   const QString&) override {
    return Save;
  }
  QString Save;
};

class ExplorerSearchTest : public test::TExplorerTest {
 protected:
  void SetUp() override {
    TExplorerTest::SetUp();
    if (const char* old = std::getenv("XDG_CACHE_HOME")) OldCache_ = old;
    setenv("XDG_CACHE_HOME", (Dir_ / "cache").c_str(), 1);
    Context_ = BuiltInExplorerContext(nullptr, &Dialogs_);
    StartManager();
  }
  void TearDown() override {
    TExplorerTest::TearDown();
    if (OldCache_)
      setenv("XDG_CACHE_HOME", OldCache_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }

  // The keys of the rows the list shows, in their order.
  static std::vector<std::string> RowKeys(TTriForm* window) { return RowKeys(window->MesgList()); }
  static std::vector<std::string> RowKeys(TMesgListView* list) {
    std::vector<std::string> keys;
    for (int row = 0; row < list->Count(); ++row)
      if (const TItemRef<TVirtItem> item = list->ItemAtRow(row)) {
        TReadLock read(list->Items().Lock());
        keys.push_back(item->GetKey());
      }
    return keys;
  }
  // A window of the store at path once its count messages are listed; nil
  // when they never are.
  TTriForm* Open(TMesgExplKind kind, const std::string& path, int count, int limitMs = 10000) {
    TTriForm* window = NewExplorer(*Manager_, Context_, kind);
    window->OpenLocation(path);
    const bool listed = test::WaitFor(
        [&] { return window->MesgList()->Count() == count && !window->Loading(); }, limitMs);
    return listed ? window : nullptr;
  }
  // m1 (order 4711), m2 (order) and m3 (beach, zanzibar) in folder, opened.
  TTriForm* OpenThreeMessages(const std::string& folder) {
    WriteMessage(folder + "m1.eml", "Order 4711 shipped", "your parcel is on its way");
    WriteMessage(folder + "m2.eml", "Lunch", "the order of the day");
    WriteMessage(folder + "m3.eml", "Holiday", "the beach, in zanzibar");
    return Open(ekEmlFiles, folder, 3);
  }
  static void Search(TTriForm* window, const QString& text) {
    Search(window->Search()->Field(), text);
  }
  static void Search(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Searches and waits for the hits after the run's end; false when they
  // never come.
  static bool SearchToEnd(TTriForm* window, const QString& text, int hits) {
    Search(window, text);
    return test::WaitFor(
        [&] {
          return !window->Search()->Indexing() && window->MesgList()->RowFilterActive() &&
                 window->MesgList()->Count() == hits;
        },
        30000);
  }

  TSaveDialogs Dialogs_;
  std::optional<std::string> OldCache_;
};

TEST_F(ExplorerSearchTest, TypingNarrowsTheListToTheFolderHitsAndClearingRestoresIt) {
  test::TTempDir store, other;
  WriteMessage(store / "m1.eml", "Order 4711 shipped", "your parcel is on its way");
  WriteMessage(store / "m2.eml", "Lunch", "the order of the day");
  WriteMessage(store / "m3.eml", "Holiday", "the beach");
  WriteMessage(store / "m4.eml", "Invoice", "for order 4711");
  WriteMessage(other / "m1.eml", "Beach", "no words of the kind");
  WriteMessage(other / "m5.eml", "Reorder", "order 4711 again");
  TTriForm* window = Open(ekEmlFiles, store.Path(), 4);
  ASSERT_TRUE(window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The View menu offers the field, with its shortcut.
  const auto* menu = window->findChild<QMenu*>(QStringLiteral("ViewMenu"));
  const auto* item = window->findChild<QAction*>(QStringLiteral("ASearchField"));
  ASSERT_TRUE(menu && item);
  EXPECT_TRUE(menu->actions().contains(item));
  EXPECT_EQ(item->text(), QStringLiteral("&Find messages"));
  EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window->Search()->Field()->hasFocus());

  Search(window, QStringLiteral("order 4711"));
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 2; }, 30000));
  EXPECT_TRUE(test::WaitFor([&] {
    return window->StatusPanel(0)->text().startsWith(QStringLiteral("Found: 2 of 4 messages"));
  })) << window->StatusPanel(0)->text().toStdString();
  window->MesgList()->SetSortOrder(msSubject, false);
  ASSERT_TRUE(test::WaitFor([&] {
    return RowKeys(window) == std::vector<std::string>{"m4.eml", "m1.eml"};
  }));
  window->MesgList()->SetSortOrder(msSubject, true);
  ASSERT_TRUE(test::WaitFor([&] {
    return RowKeys(window) == std::vector<std::string>{"m1.eml", "m4.eml"};
  }));
  // An export writes the hits.
  Dialogs_.Save = QString::fromStdString(Dir_ / "hits.mbox");
  window->ExportToMailbox();
  std::ifstream exported(Dir_ / "hits.mbox");
  int separators = 0;
  for (std::string line; std::getline(exported, line);) separators += line.rfind("From ", 0) == 0;
  EXPECT_EQ(separators, 2);
  // The pane shows the row chosen among the hits.
  window->MesgList()->SetItemIndex(1);
  EXPECT_TRUE(test::WaitFor(
      [&] { return PaneText(window).startsWith(QStringLiteral("Subject: Invoice")); }));

  // A search FTS5 rejects says why and filters nothing.
  Search(window, QStringLiteral("order OR"));
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 4; }));
  EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("cannot be run")))
      << window->statusBar()->currentMessage().toStdString();

  // Another folder: the search runs again over its own messages.
  Search(window, QStringLiteral("order"));
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 3; }, 30000));
  window->OpenLocation(other.Path());
  ASSERT_TRUE(
      test::WaitFor([&] { return RowKeys(window) == std::vector<std::string>{"m5.eml"}; }, 30000));

  window->Search()->Field()->clear();
  ASSERT_TRUE(test::WaitFor([&] { return window->MesgList()->Count() == 2; }));
  EXPECT_TRUE(test::WaitFor([&] {
    return window->StatusPanel(0)->text().startsWith(QStringLiteral("Messages: 2"));
  })) << window->StatusPanel(0)->text().toStdString();
}

// An index damaged after it was built is set aside and built again, and
// the search shows its hits, not an empty list, also when the reader finds
// the damage answering a search the user has since replaced by another.
TEST_F(ExplorerSearchTest, ADamagedIndexIsBuiltAgainAndTheSearchShowsItsHits) {
  test::TTempDir store;
  TTriForm* window = OpenThreeMessages(store.Path());
  ASSERT_TRUE(window);
  ASSERT_TRUE(SearchToEnd(window, QStringLiteral("order"), 2));
  // Replaced whole: a file overwritten in place under an open reader may be
  // read half old, half new, which no reader can tell from a sound file.
  const std::string file = SearchIndexFile(store.Path());
  test::WriteAll(file + ".new", std::string(8192, 'x'));
  std::filesystem::rename(file + ".new", file);
  // The reader sets the file aside answering "order"; its answer is still
  // queued, unread by the window, when "beach" is asked. (A connection that
  // still holds the old file's log by name may read the new file through
  // it, sound, and find no damage: the hits must be right either way.)
  Search(window, QStringLiteral("order"));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(file + ".damaged") && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Search(window, QStringLiteral("beach"));
  EXPECT_TRUE(
      test::WaitFor([&] { return RowKeys(window) == std::vector<std::string>{"m3.eml"}; }, 30000))
      << window->MesgList()->Count() << " " << window->statusBar()->currentMessage().toStdString();
}

// A search shown while the store changes (a file rewritten, one added, one
// removed) runs again over the new messages once the list has them.
TEST_F(ExplorerSearchTest, AStoreChangedUnderASearchIsSearchedAgain) {
  test::TTempDir store;
  TTriForm* window = OpenThreeMessages(store.Path());
  ASSERT_TRUE(window);
  ASSERT_TRUE(SearchToEnd(window, QStringLiteral("zanzibar"), 1));
  ASSERT_EQ(RowKeys(window), std::vector<std::string>{"m3.eml"});
  WriteMessage(store / "m2.eml", "Lunch", "the order of the day, moved to zanzibar");
  WriteMessage(store / "m4.eml", "Travel", "flights to zanzibar");
  std::filesystem::remove(store / "m3.eml");
  EXPECT_TRUE(test::WaitFor(
      [&] {
        std::vector<std::string> rows = RowKeys(window);
        std::sort(rows.begin(), rows.end());
        return rows == std::vector<std::string>{"m2.eml", "m4.eml"};
      },
      30000))
      << window->MesgList()->Count();
}

// The explorer's search over a list the test fills, wired as a window
// wires it, of a store whose reads it counts; the first read can be held
// until the test lets it go.
class TListSearch {
 public:
  using TLoad = std::function<std::unique_ptr<TMesgItems>()>;
  TListSearch(std::string store, TLoad load)
      : Store_(std::move(store)),
        Load_(std::move(load)),
        List_(new TMesgListView(&Parent_)),
        Search_(&Parent_, new QStatusBar(&Parent_), *List_, [this] {
          return TExplorerStore::TSearchSource{Store_,
                                               [this](TExtThread& thread) { return Read(thread); }};
        }) {
    List_->OnItemsChanged = [this] { Search_.ListChanged(); };
    List_->SetItems(Load_());
  }
  TMesgListView* List() const { return List_; }
  TExplorerSearch& Search() { return Search_; }
  // The list reads the store again, as after its monitor saw a change.
  void Reload() { List_->SetItems(Load_()); }

  std::atomic<bool> HoldFirstRead = false, Held = false, Go = false;
  std::atomic<int> Reads = 0;

 private:
  std::unique_ptr<TMesgItems> Read(TExtThread& thread) {
    std::unique_ptr<TMesgItems> items = Load_();
    if (Reads++ > 0 || !HoldFirstRead) return items;
    Held = true;
    while (!Go && !thread.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return items;
  }

  std::string Store_;
  TLoad Load_;
  QWidget Parent_;
  TMesgListView* List_;
  TExplorerSearch Search_;
};

TListSearch::TLoad FolderLoad(const std::string& folder) {
  return [folder] {
    auto files = std::make_unique<TMesgFileItems>();
    files->LoadFolder(folder);
    return files;
  };
}

// A message the list took in while the index was built, after the run had
// read the store, is not in the index: when the run ends, the search runs
// again and finds it. The change reaches the search during the run, or
// during the typing pause of a search that then finds the run under way.
TEST_F(ExplorerSearchTest, AChangeTheListTookInDuringARunIsSearchedAgain) {
  for (const bool typing : {false, true}) {
    test::TTempDir store;
    WriteMessage(store / "m1.eml", "Holiday", "the beach, in zanzibar");
    TListSearch search(store.Path(), FolderLoad(store.Path()));
    search.HoldFirstRead = true;
    QLineEdit* field = search.Search().Field();
    Search(field, QStringLiteral("zanzibar"));
    ASSERT_TRUE(test::WaitFor([&] { return search.Held.load(); }, 30000));
    WriteMessage(store / "m2.eml", "Travel", "flights to zanzibar");
    if (typing) QTest::keyClick(field, Qt::Key_Space);
    search.Reload();
    if (typing) QTest::keyClick(field, Qt::Key_Return);
    search.Go = true;
    EXPECT_TRUE(test::WaitFor(
        [&] {
          return !search.Search().Indexing() && search.List()->RowFilterActive() &&
                 RowKeys(search.List()) == std::vector<std::string>{"m1.eml", "m2.eml"};
        },
        30000))
        << typing << " " << search.List()->Count();
    // The index now answers for the list.
    Search(field, QStringLiteral("flights"));
    EXPECT_FALSE(search.Search().Indexing()) << typing;
  }
}

// A list that differs from its store for good (a mailbox's rows deleted in
// the window only) is searched with one run, not one run after another.
TEST_F(ExplorerSearchTest, AListThatDiffersFromItsStoreCostsOneRun) {
  test::TTempDir store, shown;
  WriteMessage(store / "m1.eml", "Holiday", "the beach, in zanzibar");
  WriteMessage(store / "m2.eml", "Travel", "flights to zanzibar");
  WriteMessage(shown / "m1.eml", "Holiday", "the beach, in zanzibar");
  TListSearch search(store.Path(), FolderLoad(store.Path()));
  search.List()->SetItems(FolderLoad(shown.Path())());
  Search(search.Search().Field(), QStringLiteral("zanzibar"));
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return !search.Search().Indexing() && search.List()->RowFilterActive() &&
               RowKeys(search.List()) == std::vector<std::string>{"m1.eml"};
      },
      30000));
  // Each answer changes the rows, which asks again whether the index is
  // up to date.
  ProcessEventsUntil([] { return false; }, 1000);
  EXPECT_EQ(search.Reads, 1);
}

// A run broken off because a folder file changed under its batch leaves
// the rest to another run, which the search starts itself.
TEST_F(ExplorerSearchTest, ARunBrokenOffByAChangedFolderFileIsRunAgain) {
  test::TTempDir store;
  const std::string folder = store / "Inbox.dbx";
  const auto write = [&](const std::string& word) {
    test::TDbxFileBuilder builder(folder);
    for (std::uint32_t i = 1; i <= 3; ++i)
      builder.AddMessage(i,
                         "From: ann@example.org\r\nSubject: Note\r\nDate: Tue, 07 Jun 2005 "
                         "08:09:10 +0000\r\n\r\n" +
                             word + std::to_string(i) + " " + word + "\r\n",
                         0, 0);
    builder.Finish();
  };
  write("alpha");
  TListSearch search(folder, [&]() -> std::unique_ptr<TMesgItems> {
    auto items = std::make_unique<TMesgOeItems>();
    items->ReadFile(folder);
    return items;
  });
  search.HoldFirstRead = true;
  Search(search.Search().Field(), QStringLiteral("bravo"));
  ASSERT_TRUE(test::WaitFor([&] { return search.Held.load(); }, 30000));
  write("bravo");
  search.Reload();
  search.Go = true;
  EXPECT_TRUE(test::WaitFor(
      [&] {
        return !search.Search().Indexing() && search.List()->RowFilterActive() &&
               search.List()->Count() == 3;
      },
      30000))
      << search.List()->Count() << " after " << search.Reads << " reads";
}

// A mailbox another program rewrote in place (a message deleted, the rest
// moved up) is read again before a search shows its hits, which are keyed
// by offset: they name the right messages.
TEST_F(ExplorerSearchTest, AMailboxRewrittenUnderTheWindowIsReadAgainForItsHits) {
  test::TTempDir store;
  const auto message = [](const std::string& subject) {
    return "From ann Mon Mar 10 12:00:00 2003\nFrom: Ann <ann@example.com>\nSubject: " + subject +
           "\n\n" + subject + "word\n\n";
  };
  const std::string box = store / "In.mbox";
  test::WriteAll(box, message("alpha") + message("bravo") + message("charlie") + message("delta"));
  TTriForm* window = Open(ekUnixBox, box, 4);
  ASSERT_TRUE(window);
  const auto subjects = [&] {
    std::vector<std::string> rows;
    TMesgListView* list = window->MesgList();
    for (int row = 0; row < list->Count(); ++row)
      if (const TItemRef<TVirtItem> item = list->ItemAtRow(row)) {
        TReadLock read(list->Items().Lock());
        rows.emplace_back(static_cast<const TMesgItem*>(item.get())->Subject());
      }
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  Search(window, QStringLiteral("charlieword OR deltaword"));
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return subjects() == std::vector<std::string>{"charlie", "delta"} &&
               !window->Search()->Indexing();
      },
      30000));
  // The index answers for the list the window read: another search needs
  // no run.
  Search(window, QStringLiteral("alphaword"));
  EXPECT_FALSE(window->Search()->Indexing());
  ASSERT_TRUE(
      test::WaitFor([&] { return subjects() == std::vector<std::string>{"alpha"}; }, 30000));
  std::ofstream(box, std::ios::trunc) << message("alpha") << message("charlie") << message("delta");
  Search(window, QStringLiteral("bravoword OR charlieword OR deltaword"));
  EXPECT_TRUE(test::WaitFor(
      [&] {
        return window->StatusPanel(0)->text().startsWith(QStringLiteral("Found: 2 of 3")) &&
               subjects() == std::vector<std::string>{"charlie", "delta"};
      },
      30000))
      << window->StatusPanel(0)->text().toStdString();
}

// While the index is built, the rows are at every moment exactly the hits
// among the messages indexed so far, through a re-sort, a stop and the
// run that resumes it.
TEST_F(ExplorerSearchTest, RowsAreTheHitsOfWhatIsIndexedWhileTheIndexGrows) {
  constexpr int kMesgs = 2000;
  test::TTempDir store;
  const auto key = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%04d.eml", i);
    return std::string(name);
  };
  std::set<std::string> hits;
  for (int i = 0; i < kMesgs; ++i) {
    const bool hit = i % 7 == 0;
    WriteMessage(store / key(i), "Message " + std::to_string(10000 + i), hit ? "needle" : "hay");
    if (hit) hits.insert(key(i));
  }
  TTriForm* window = Open(ekEmlFiles, store.Path(), kMesgs, 60000);
  ASSERT_TRUE(window);
  window->Search()->Indexer().BatchSize = 40;

  // Each distinct set of rows the search showed, in turn.
  std::vector<std::set<std::string>> seen;
  const auto look = [&] {
    if (!window->MesgList()->RowFilterActive()) return false;
    const std::vector<std::string> rows = RowKeys(window);
    std::set<std::string> shown(rows.begin(), rows.end());
    if (seen.empty() || seen.back() != shown) seen.push_back(std::move(shown));
    return false;
  };
  const auto watchUntil = [&](const std::function<bool()>& done) {
    return test::WaitFor([&] { return look() || done(); }, 120000);
  };
  Search(window, QStringLiteral("needle"));
  ASSERT_TRUE(watchUntil([&] { return seen.size() >= 3 || !window->Search()->Indexing(); }));
  window->MesgList()->SetSortOrder(msSubject, true);
  const std::size_t sorted = seen.size();
  ASSERT_TRUE(
      watchUntil([&] { return seen.size() >= sorted + 2 || !window->Search()->Indexing(); }));
  QTest::keyClick(window->Search()->Field(), Qt::Key_Escape);
  EXPECT_FALSE(window->Search()->Indexing());
  ProcessEventsUntil([&] { return look(); }, 200);
  QTest::keyClick(window->Search()->Field(), Qt::Key_Return);
  ASSERT_TRUE(watchUntil([&] { return !window->Search()->Indexing() && seen.back() == hits; }));

  // The order the messages were indexed in.
  std::map<std::string, std::int64_t> order;
  {
    TSqliteDb db(SearchIndexFile(store.Path()));
    TSqliteStatement select = db.Prepare("SELECT key, id FROM messages");
    while (select.Step()) order[select.Text(0)] = select.Integer(1);
  }
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kMesgs));
  for (const std::set<std::string>& shown : seen) {
    std::int64_t last = 0;
    for (const std::string& k : shown) last = std::max(last, order.at(k));
    std::set<std::string> indexed;
    for (const std::string& hit : hits)
      if (order.at(hit) <= last) indexed.insert(hit);
    EXPECT_EQ(shown, indexed) << "rows up to the message indexed " << last << "th";
  }
  // In the list's order: by subject, descending.
  const std::vector<std::string> rows = RowKeys(window);
  EXPECT_EQ(rows, std::vector<std::string>(hits.rbegin(), hits.rend()));
}

}  // namespace
}  // namespace quenby
