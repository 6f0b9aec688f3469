// A mailbox list loading on its worker thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "QuietItemsView.h"
#include "TempDir.h"
#include "model/MultiReadSync.h"
#include "stores/UnixMesgItems.h"

namespace quenby::test {
namespace {

const std::string kSample = std::string(QUENBY_SOURCE_DIR) + "/samples/mbox/rlug.mbox";

bool WaitLoaded(const TUnixMesgItems& items) {
  for (int i = 0; i < 10000 && items.Loading(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !items.Loading();
}

TEST(UnixMesgItemsThreads, LoadsOnItsThreadAndRefusesExportMeanwhile) {
  TTempDir dir;
  TUnixMesgItems items;
  {
    // The loader waits for the lock at its first message: still loading.
    TWriteLock hold(items.Lock());
    items.SetMBoxFileName(kSample);
    ASSERT_TRUE(items.Loading());
    items.SetMBoxFileName(kSample);  // ignored while the load runs
    EXPECT_THROW(WriteMailbox(items, dir / "out.mbox"), EExportRefused);
  }
  ASSERT_TRUE(WaitLoaded(items));
  EXPECT_EQ(items.Count(), 5);
  EXPECT_EQ(items.MBoxFileName(), kSample);
  EXPECT_GE(items.IndexOfKey("0"), 0);
  WriteMailbox(items, dir / "out.mbox");
  TMemMesgItems back;
  LoadMailbox(back, dir / "out.mbox");
  EXPECT_EQ(back.Count(), 5);

  // After the load the same name loads again, from a clear list.
  items.SetMBoxFileName(kSample);
  ASSERT_TRUE(WaitLoaded(items));
  EXPECT_EQ(items.Count(), 5);
}

// Destroying the list mid-load breaks the load off: no hang, no race.
TEST(UnixMesgItemsThreads, DestroyDuringALoadEndsItCleanly) {
  TTempDir dir;
  std::string box;
  constexpr int kMessages = 20000;
  for (int i = 0; i < kMessages; ++i)
    box += "From a Tue Mar  5 14:03:07 2002\nSubject: " + std::to_string(i) + "\n\nbody\n\n";
  WriteAll(dir / "big.mbox", box);
  auto items = std::make_unique<TUnixMesgItems>();
  {
    TWriteLock hold(items->Lock());  // the loader waits at its first message
    items->SetMBoxFileName(dir / "big.mbox");
    ASSERT_TRUE(items->Loading());
  }
  EXPECT_LT(items->Count(), kMessages);
  items.reset();
}

// Sorts requested while the mailbox loads, each superseding the last, and
// swapped in as they finish, as the window would: once the load and the
// last sort are done, every message is listed once, in the last order.
TEST(UnixMesgItemsThreads, SortsWhileLoadingLoseNothing) {
  TTempDir dir;
  constexpr int kMessages = 2 * TMesgItems::kBackgroundSortFrom;
  std::string box;
  for (int i = 0; i < kMessages; ++i)
    box += "From a Tue Mar  5 14:03:07 2002\nSubject: s" + std::to_string(i * 7919 % 1000) +
           "\nFrom: Sender " + std::to_string(i % 97) + " <a@b.org>\n\nbody\n\n";
  WriteAll(dir / "big.mbox", box);
  TQuietItemsView view;
  TUnixMesgItems items;
  items.View().Attach(&view);  // a shown list sorts on a worker
  items.SetSortOrder({msDateSent, false, {}});
  items.SetMBoxFileName(dir / "big.mbox");
  // From the length on at which sorts leave the loading thread's way.
  while (items.Loading() && items.Count() < TMesgItems::kBackgroundSortFrom)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const TMesgSortOrder orders[] = {
      {msSubject, false, {}}, {msFrom, true, {}}, {msSubject, true, {}}};
  for (int round = 0; items.Loading(); ++round) {
    items.SetSortOrder(orders[round % 3]);
    items.Resort();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    items.ApplySorted();
  }
  for (int i = 0; i < 100000 && items.SortPending(); ++i) {
    items.ApplySorted();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(items.SortPending());
  ASSERT_EQ(items.Count(), kMessages);
  std::set<std::string> keys;
  for (std::int32_t i = 0; i < items.Count(); ++i) keys.insert(items.ItemAt(i)->GetKey());
  EXPECT_EQ(keys.size(), std::size_t{kMessages}) << "every message once";
  for (std::int32_t i = 1; i < items.Count(); ++i)
    ASSERT_LE(items.CompareItems(items.ItemAt(i - 1), items.ItemAt(i)), 0) << i;
  items.View().Detach();
}

// The file's messages are keyed by their offsets; pasted ones must not take
// one of those keys, or a search's hits and a reselection would name both.
TEST(UnixMesgItemsThreads, PastedMessagesNeverTakeTheKeyOfAMessageOfTheFile) {
  TTempDir dir;
  const std::string first = "From a Mon Jan  1 00:00:00 2001\nSubject: one\n\nx\n";
  WriteAll(dir / "box.mbox", first + "From b Mon Jan  1 00:00:00 2001\nSubject: two\n\ny\n");
  TUnixMesgItems items;
  items.SetMBoxFileName(dir / "box.mbox");
  ASSERT_TRUE(WaitLoaded(items));
  ASSERT_GE(items.IndexOfKey(std::to_string(first.size())), 0);
  // As many pastes as the second message's offset.
  const std::string pasted = "Subject: pasted\r\n\r\nz\r\n";
  for (std::size_t i = 0; i < first.size(); ++i) {
    TFastMemoryStream stream;
    stream.WriteBuffer(pasted.data(), static_cast<std::int64_t>(pasted.size()));
    stream.SetPosition(0);
    items.AddFromStream(stream);
  }
  TReadLock read(items.Lock());
  std::set<std::string> keys;
  for (std::int32_t i = 0; i < items.Count(); ++i) keys.insert(items.ItemAt(i)->GetKey());
  EXPECT_EQ(keys.size(), first.size() + 2);
}

TEST(UnixMesgItemsThreads, MissingFileIsIgnored) {
  TUnixMesgItems items;
  items.SetMBoxFileName("/nonexistent/box.mbox");
  EXPECT_FALSE(items.Loading());
  EXPECT_TRUE(items.MBoxFileName().empty());
}

}  // namespace
}  // namespace quenby::test
