// Two programs on one index at once, as two windows of one store or a
// window and the tool: a second update waits for the first and then starts
// from what the first wrote, so no message gets two rows and no id is
// given twice; two first opens of a new file both succeed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "SearchFixture.h"
#include "search/SearchIndex.h"
#include "search/SqliteDb.h"
#include "stores/MesgFiles.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

std::string Version(int n) {
  return test::MessageText("ann@example.org", "bob@example.org", "Draft",
                           "Mon, 10 Mar 2003 12:00:00 +0000",
                           "version" + std::to_string(n) + std::string(n, '.'));
}

TEST(UpdateLock, ASecondUpdateWaitsForTheFirstAndStartsFromWhatItWrote) {
  test::TTempDir store, cache;
  test::WriteSmallStore(store.Path());
  const std::string indexFile = cache / "index.sqlite";
  const auto load = [&] {
    auto items = std::make_unique<TMesgFileItems>();
    items->LoadFolder(store.Path());
    return items;
  };
  TSearchIndex(store.Path(), indexFile).Update(*load());

  // Two changed messages: without the lock the second update would run
  // between the first's two batches, which then writes a stale row.
  test::WriteAll(store / "a.eml", Version(1));
  test::WriteAll(store / "b.eml",
                 test::MessageText("bob@example.org", "ann@example.org", "Lunch",
                                   "Tue, 11 Mar 2003 12:00:00 +0000", "moved to one"));
  const auto firstItems = load();
  TIndexProgress slow;
  slow.BatchSize = 1;
  slow.Readers = 1;
  std::future<TIndexUpdate> second;
  std::atomic<bool> secondDone = false;
  slow.OnProgress = [&](std::int32_t, std::int32_t) {
    if (second.valid()) return;
    // a.eml changes again and another update starts while this one runs.
    test::WriteAll(store / "a.eml", Version(2));
    second = std::async(std::launch::async, [&] {
      TSearchIndex other(store.Path(), indexFile);
      TIndexUpdate result = other.Update(*load());
      secondDone = true;
      return result;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(secondDone) << "the second update ran beside the first";
  };
  TSearchIndex first(store.Path(), indexFile);
  EXPECT_EQ(first.Update(*firstItems, slow).Changed, 2);
  ASSERT_TRUE(second.valid());
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  const TIndexUpdate next = second.get();
  EXPECT_EQ(next.Changed, 1);
  EXPECT_EQ(next.Kept, 3);

  TSqliteDb db(indexFile);
  TSqliteStatement rows = db.Prepare("SELECT count(*), count(DISTINCT key) FROM messages");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Integer(0), 4);
  EXPECT_EQ(rows.Integer(1), 4);
  EXPECT_EQ(first.Find(ParseSearchQuery("version2")), std::vector<std::string>{"a.eml"});
  EXPECT_TRUE(first.Find(ParseSearchQuery("version1 OR quarterly")).empty());
}

// A stop ends the wait for another update.
TEST(UpdateLock, AStopEndsTheWait) {
  test::TTempDir store, cache;
  test::WriteSmallStore(store.Path());
  const std::string indexFile = cache / "index.sqlite";
  auto items = std::make_unique<TMesgFileItems>();
  items->LoadFolder(store.Path());
  TIndexProgress holding;
  std::promise<void> inside, release;
  holding.OnProgress = [&, once = false](std::int32_t, std::int32_t) mutable {
    if (std::exchange(once, true)) return;
    inside.set_value();
    release.get_future().wait();
  };
  std::thread first([&] { TSearchIndex(store.Path(), indexFile).Update(*items, holding); });
  inside.get_future().wait();
  TIndexProgress stopping;
  int asked = 0;
  stopping.Stopped = [&] { return ++asked == 3; };
  const TIndexUpdate waited = TSearchIndex(store.Path(), indexFile).Update(*items, stopping);
  release.set_value();
  first.join();
  EXPECT_TRUE(waited.Stopped);
  EXPECT_EQ(waited.Added + waited.Kept, 0);
  EXPECT_EQ(asked, 3);
}

// Two programs opening a store's index for the first time at once: both
// find the file empty, one makes the tables, the other takes them.
TEST(UpdateLock, TwoFirstOpensAtOnceBothSucceed) {
  test::TTempDir store, cache;
  for (int round = 0; round < 20; ++round) {
    const std::string indexFile = cache / ("index" + std::to_string(round) + ".sqlite");
    std::atomic<int> ready = 0;
    const auto open = [&] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      TSearchIndex index(store.Path(), indexFile);
      return index.Find(ParseSearchQuery("word")).size();
    };
    auto other = std::async(std::launch::async, open);
    EXPECT_NO_THROW(open()) << round;
    EXPECT_NO_THROW(other.get()) << round;
  }
}

}  // namespace
}  // namespace quenby
