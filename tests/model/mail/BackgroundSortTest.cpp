// A re-sort on the collection's worker: its result swapped in on the main
// thread with the items that joined, left or changed meanwhile, a
// superseded sort's result dropped, and a list that goes mid-sort.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QuietItemsView.h"
#include "TestMesgItems.h"
#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "text/CharsetConvert.h"

namespace quenby {
namespace {

using test::TTextMesgItem;

// The view's stand-in: counts the notices that a sort is done.
class TSortNotices : public test::TQuietItemsView {
 public:
  void PostNotification(int code) override {
    if (code != WM_ITEMS_SORTED) return;
    std::lock_guard guard(Mutex_);
    ++Count_;
    Cond_.notify_all();
  }
  // Generously: a sanitizer build is many times slower.
  bool WaitFor(int count) {
    std::unique_lock lock(Mutex_);
    return Cond_.wait_for(lock, std::chrono::minutes(2), [&] { return Count_ >= count; });
  }

 private:
  std::mutex Mutex_;
  std::condition_variable Cond_;
  int Count_ = 0;
};

constexpr int kItems = TMesgItems::kBackgroundSortFrom + 1000;

// Text is the item's number; subjects, senders and dates repeat in
// different cycles, so every order differs from the others.
std::unique_ptr<TTextMesgItem> NewItem(TMesgItems& items, int i) {
  auto item = std::make_unique<TTextMesgItem>(&items, std::to_string(i));
  item->SetSubject("subject " + std::to_string(i * 7919 % 1000));
  item->SetFromRealName("Sender " + std::to_string(std::int64_t{i} * 104729 % 97));
  item->DateSent = i * 31 % 5000;
  return item;
}

std::vector<std::string> Texts(const TMesgItems& items) {
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    texts.push_back(static_cast<const TTextMesgItem*>(items.ItemAt(i))->Text);
  return texts;
}

// Each neighbour pair in the order set last.
bool InOrder(const TMesgItems& items) {
  for (std::int32_t i = 1; i < items.Count(); ++i)
    if (items.CompareItems(items.ItemAt(i - 1), items.ItemAt(i)) > 0) return false;
  return true;
}

class BackgroundSort : public ::testing::Test {
 protected:
  BackgroundSort() {
    Items.View().Attach(&Notices);
    Items.SetSortOrder({msDateSent, false, {}});
    for (int i = 0; i < kItems; ++i) Items.AddLoaded(NewItem(Items, i));
    Items.FlushLoaded();
  }
  ~BackgroundSort() override { Items.View().Detach(); }

  TSortNotices Notices;
  TMesgItems Items;
};

TEST_F(BackgroundSort, MergesWhatJoinedLeftOrChangedMeanwhile) {
  Items.SetSortOrder({msSubject, false, {}});
  Items.Resort();
  ASSERT_TRUE(Items.SortPending());
  EXPECT_EQ(Texts(Items).front(), "0") << "the old order stays until the swap";
  // A loader goes on while the worker sorts.
  std::thread loader([&] {
    for (int i = kItems; i < kItems + 700; ++i) Items.AddLoaded(NewItem(Items, i));
    Items.FlushLoaded();
  });
  loader.join();
  ASSERT_TRUE(Notices.WaitFor(1));
  // Done but not yet swapped in: more joins, two leave, one changes.
  std::string gone1, gone2;
  {
    TWriteLock write(Items.Lock());
    for (int i = kItems + 700; i < kItems + 710; ++i) Items.AddLoaded(NewItem(Items, i));
    Items.FlushLoaded();
    gone1 = static_cast<TTextMesgItem*>(Items.ItemAt(3))->Text;
    Items.Delete(3);
    gone2 = static_cast<TTextMesgItem*>(Items.ItemAt(500))->Text;
    Items.Delete(500);
    auto* changed = static_cast<TTextMesgItem*>(Items.ItemAt(42));
    changed->SetSubject("aaa first");
    changed->Text = "changed";
    Items.Reposition(42);
  }
  EXPECT_TRUE(Items.ApplySorted());
  EXPECT_FALSE(Items.SortPending());
  const std::vector<std::string> texts = Texts(Items);
  EXPECT_EQ(texts.size(), std::size_t{kItems + 710 - 2});
  const std::set<std::string> distinct(texts.begin(), texts.end());
  EXPECT_EQ(distinct.size(), texts.size()) << "nothing twice";
  EXPECT_FALSE(distinct.contains(gone1));
  EXPECT_FALSE(distinct.contains(gone2));
  EXPECT_EQ(texts.front(), "changed");
  EXPECT_TRUE(InOrder(Items));

  // Later batches merge by the new order.
  for (int i = kItems + 710; i < kItems + 900; ++i) Items.AddLoaded(NewItem(Items, i));
  Items.FlushLoaded();
  EXPECT_TRUE(InOrder(Items));
  EXPECT_FALSE(Items.ApplySorted()) << "nothing left to swap in";
}

TEST_F(BackgroundSort, ASupersededResultIsDropped) {
  const std::vector<std::string> byDate = Texts(Items);
  Items.SetSortOrder({msSubject, false, {}});
  Items.Resort();
  ASSERT_TRUE(Notices.WaitFor(1));
  Items.SetSortOrder({msFrom, true, {}});
  Items.Resort();
  // The first sort's notice, handled late: its result never shows.
  if (!Items.ApplySorted()) {
    EXPECT_EQ(Texts(Items), byDate);
    ASSERT_TRUE(Notices.WaitFor(2));
    EXPECT_TRUE(Items.ApplySorted());
  }
  EXPECT_TRUE(InOrder(Items));
  EXPECT_EQ(Texts(Items).size(), byDate.size());
  EXPECT_FALSE(Items.ApplySorted());
}

// The worker copies the subjects it keys into large blocks: subjects that
// fill several, and one longer than a block, are keyed as themselves, and
// every key made goes to its item.
TEST_F(BackgroundSort, KeysSubjectsThatFillSeveralBlocks) {
  {
    TWriteLock write(Items.Lock());
    for (std::int32_t i = 0; i < Items.Count(); ++i)
      Items.ItemAt(i)->SetSubject(std::string(100 + i % 40, static_cast<char>('a' + i * 7 % 26)) +
                                  " " + std::to_string(i % 1000));
    Items.ItemAt(5)->SetSubject(std::string(3 << 19, 'q') + " long");
  }
  Items.SetSortOrder({msSubject, false, {}});
  Items.Resort();
  ASSERT_TRUE(Notices.WaitFor(1));
  EXPECT_TRUE(Items.ApplySorted());
  EXPECT_TRUE(InOrder(Items));
  TReadLock read(Items.Lock());
  for (std::int32_t i = 0; i < Items.Count(); ++i)
    ASSERT_NE(Items.ItemAt(i)->SubjectKey(), nullptr) << "row " << i;
}

// The worker compares the keys the items had when it read them, while
// the items drop them (the list no longer orders by subject) or get new
// ones (a subject changed): nothing it reads is freed under it (ASan, TSan).
TEST_F(BackgroundSort, KeysReplacedMidSortStayTheWorkers) {
  Items.SetSortOrder({msSubject, false, {}});
  Items.Sort();  // every item keyed
  Items.SetSortOrder({msSubject, true, {}});
  Items.Resort();
  ASSERT_TRUE(Items.SortPending());
  {
    TWriteLock write(Items.Lock());
    auto* changed = static_cast<TTextMesgItem*>(Items.ItemAt(7));
    changed->SetSubject("zzz changed");
    Items.Reposition(7);
  }
  Items.SetSortOrder({msDateSent, false, {}});
  ASSERT_TRUE(Notices.WaitFor(1));
  EXPECT_TRUE(Items.ApplySorted());
  for (std::int32_t i = 1; i < Items.Count(); ++i)
    ASSERT_GE(CompareSubjects(Utf8ToWide(Items.ItemAt(i - 1)->Subject()),
                              Utf8ToWide(Items.ItemAt(i)->Subject())),
              0)
        << "row " << i << ": by subject, inverted";
  EXPECT_EQ(Items.ItemAt(0)->Subject(), "zzz changed");
}

// Keys are kept only while an order compares subjects: leaving one, a long
// list's keys go with the worker's re-sort, not on the window's thread.
TEST_F(BackgroundSort, AnOrderWithoutSubjectsLeavesNoKeys) {
  Items.SetSortOrder({msSubject, false, {}});
  Items.Sort();
  ASSERT_NE(Items.ItemAt(0)->SubjectKey(), nullptr);
  Items.SetSortOrder({msFrom, false, {}});
  Items.Resort();
  ASSERT_TRUE(Notices.WaitFor(1));
  EXPECT_TRUE(Items.ApplySorted());
  TReadLock read(Items.Lock());
  for (std::int32_t i = 0; i < Items.Count(); ++i)
    ASSERT_EQ(Items.ItemAt(i)->SubjectKey(), nullptr) << "row " << i;
}

// The worker is stopped and waited for; nothing it held leaks (ASan) or
// races (TSan).
TEST(BackgroundSortEnd, AListDestroyedMidSort) {
  TSortNotices notices;
  for (const bool clearFirst : {false, true}) {
    TMesgItems items;
    items.View().Attach(&notices);
    items.SetSortOrder({msDateSent, false, {}});
    for (int i = 0; i < kItems; ++i) items.AddLoaded(NewItem(items, i));
    items.FlushLoaded();
    items.SetSortOrder({msSubject, true, {}});
    items.Resort();
    {
      TWriteLock write(items.Lock());
      items.Delete(0);
    }
    if (clearFirst) items.Clear();
    EXPECT_FALSE(clearFirst && items.SortPending()) << "a cleared list sorts nothing";
    items.View().Detach();
  }
}

}  // namespace
}  // namespace quenby
