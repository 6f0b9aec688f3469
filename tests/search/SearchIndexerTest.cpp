// Indexing on the worker: stopped part way, it keeps what it committed and
// the next run goes on from there.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "SearchFixture.h"
#include "search/SearchIndexer.h"
#include "stores/MesgFiles.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

TEST(SearchIndexer, AStoppedRunKeepsItsBatchesAndTheNextGoesOn) {
  test::TTempDir store, cache;
  // Enough messages that the reader, a few chunks ahead of the writer, is
  // still short of the end when the stop comes.
  constexpr int kBatch = 100, kMessages = kBatch * 20 + 50;
  for (int i = 0; i < kMessages; ++i)
    test::WriteAll(
        store / ("m" + std::to_string(i) + ".eml"),
        test::MessageText("a@example.com", "b@example.com", "Note " + std::to_string(i),
                          "Mon, 10 Mar 2003 12:00:00 +0000", "word" + std::to_string(i)));
  const TSearchIndexer::TReader read = [&store](TExtThread&) {
    auto items = std::make_unique<TMesgFileItems>();
    items->LoadFolder(store.Path());
    return std::unique_ptr<TMesgItems>(std::move(items));
  };
  const std::string indexFile = cache / "index.sqlite";

  TSearchIndexer indexer;
  indexer.BatchSize = kBatch;
  std::promise<void> firstBatch;
  std::promise<TIndexUpdate> stopped;
  TSearchIndexer::TEvents events;
  bool held = false;
  events.OnProgress = [&](std::int32_t done, std::int32_t) {
    if (done != kBatch || std::exchange(held, true)) return;
    firstBatch.set_value();
    // Holds the run here until the stop is under way.
    for (auto end = std::chrono::steady_clock::now() + 60s;
         !indexer.Stopping() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(1ms);
  };
  events.OnDone = [&](const TIndexUpdate& result, std::exception_ptr error) {
    EXPECT_FALSE(error);
    stopped.set_value(result);
  };
  indexer.Start(read, store.Path(), events, indexFile);
  ASSERT_EQ(firstBatch.get_future().wait_for(120s), std::future_status::ready);
  indexer.Stop();
  const TIndexUpdate first = stopped.get_future().get();
  EXPECT_TRUE(first.Stopped);
  // Messages read ahead of the writer when the stop came are kept too.
  EXPECT_GE(first.Added, kBatch);
  EXPECT_LT(first.Added, kMessages);

  std::promise<TIndexUpdate> finished;
  events.OnProgress = nullptr;
  events.OnDone = [&](const TIndexUpdate& result, std::exception_ptr error) {
    EXPECT_FALSE(error);
    finished.set_value(result);
  };
  indexer.Start(read, store.Path(), events, indexFile);
  auto rest = finished.get_future();
  ASSERT_EQ(rest.wait_for(120s), std::future_status::ready);
  const TIndexUpdate second = rest.get();
  EXPECT_FALSE(second.Stopped);
  EXPECT_EQ(second.Kept, first.Added);
  EXPECT_EQ(second.Added, kMessages - first.Added);
  indexer.Stop();

  TSearchIndex index(store.Path(), indexFile);
  EXPECT_EQ(index.Find(ParseSearchQuery("word7 OR word249")), test::Sorted({"m249.eml", "m7.eml"}));
}

}  // namespace
}  // namespace quenby
