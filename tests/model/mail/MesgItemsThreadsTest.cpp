#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestMesgItems.h"
#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"

namespace quenby {
namespace {

// A loader fills the list while two readers recount it, as the view and a
// status update may at once; the counters end right.
TEST(MesgItemsThreads, RecountWhileLoading) {
  TMesgItems items;
  constexpr int kItems = 600;
  std::thread loader([&] {
    for (int i = 0; i < kItems; ++i) {
      auto* item = new test::TTextMesgItem(&items, "Subject: x\r\n\r\n");
      item->Flags = i % 3 == 0 ? mfSeen : 0;
      items.Add(item);
    }
  });
  auto recount = [&] {
    for (int i = 0; i < 200; ++i) items.Recount();
  };
  std::thread other(recount);
  recount();
  loader.join();
  other.join();
  items.Recount();
  EXPECT_EQ(items.FlagCount(TFlagCounter::Seen), kItems / 3);
  EXPECT_EQ(items.FlagCount(TFlagCounter::Unseen), kItems - kItems / 3);
}

// The status bar reads the counters under the list's read lock while a
// folder change clears the list: it never sees an emptied list that still
// counts messages.
TEST(MesgItemsThreads, AClearedListNeverShowsOldCounters) {
  TMesgItems items;
  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0};
  std::thread reader([&] {
    while (!done) {
      TReadLock read(items.Lock());
      if (items.FlagCount(TFlagCounter::Seen) > items.RawCount()) ++mismatches;
    }
  });
  for (int round = 0; round < 2000; ++round) {
    for (int i = 0; i < 5; ++i) {
      auto* item = new test::TTextMesgItem(&items, "Subject: x\r\n\r\n");
      item->Flags = mfSeen;
      items.Add(item);
    }
    items.Clear();
  }
  done = true;
  reader.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace quenby
