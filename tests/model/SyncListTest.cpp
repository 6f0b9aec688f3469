/*
 * Checks the synchronized item list. It covers index and owner errors; items that are deleted or
 * whose list is destroyed while a reference still holds them; acquire racing delete on several
 * threads; and nested update brackets with the OnChange they fire. It also covers the ordering
 * operations Sort, MergeSorted, Reposition, Find and InsertPosition. The ordering cases are tables
 * of gtest parameters, named through test::ByName.
 */
#include <gtest/gtest.h>

#include "TestNames.h"

#include <algorithm>
#include <random>
#include <thread>

#include "TestItems.h"
#include "platform/Errors.h"

namespace quenby {
namespace {

using test::TIntItem;
using test::TIntItems;

// Both a too-large index and -1 throw EListError. The message carries the index given.
TEST(SyncList, IndexErrorNamesTheIndex) {
  TIntItems list;
  list.AddValue(1);
  try {
    list.Items(5);
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  EXPECT_THROW(list.Items(-1), EListError);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
}

// A TVirtItem refuses to be created without an owner list.
TEST(SyncList, ItemWithoutOwnerIsRefused) {
  try {
    TVirtItem item(nullptr);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid create TSyncItem: Owner = nil");
  }
}

// Add goes through the virtual Insert, so a subclass overriding Insert sees every Add. Add returns
// the new item's index.
TEST(SyncList, AddRunsAnOverriddenInsert) {
  struct TCounting : TSyncList {
    int Inserts = 0;
    void Insert(std::int32_t i, TObject* p) override {
      ++Inserts;
      TSyncList::Insert(i, p);
    }
  } list;
  EXPECT_EQ(list.Add(new TObject), 0);
  EXPECT_EQ(list.Add(new TObject), 1);
  EXPECT_EQ(list.Inserts, 2);
}

// Delete takes item 20 out of the list but does not free it while it is held. It stays readable
// under its own lock, and index 1 now gives item 30. The last Release frees it.
TEST(SyncList, DeletedWhileHeldStaysReadableAndIsFreedOnce) {
  std::atomic<int> destroyed{0};
  TIntItems list;
  for (int v : {10, 20, 30}) list.AddValue(v, &destroyed);
  auto* held = static_cast<TIntItem*>(list.AcquireItem(1));
  ASSERT_NE(held, nullptr);
  list.Delete(1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(held->Deleted());
  held->BeginRead();
  EXPECT_EQ(held->Value, 20);
  held->EndRead();
  // other releases its hold on item 30 when it leaves scope; that item is never deleted, so it
  // does not change the destroyed count.
  TItemRef<TIntItem> other(static_cast<TIntItem*>(list.AcquireItem(1)));
  EXPECT_EQ(other->Value, 30);
  held->Release();
  EXPECT_EQ(destroyed, 1);
}

// Destroying the list frees item 2 but leaves held item 1 alive. That item is cut loose, with no
// owner and index -1, and is freed only on its Release.
TEST(SyncList, HeldItemOutlivesItsList) {
  std::atomic<int> destroyed{0};
  TSyncItem* held;
  {
    TIntItems list;
    list.AddValue(1, &destroyed);
    list.AddValue(2, &destroyed);
    held = list.AcquireItem(0);
  }
  EXPECT_EQ(destroyed, 1);
  held->BeginRead();  // the list's lock lives on with the item
  held->EndRead();
  EXPECT_EQ(held->Owner(), nullptr);
  EXPECT_EQ(held->IndexInOwner(), -1);
  held->Release();
  EXPECT_EQ(destroyed, 2);
}

// Three readers acquire items at random indices while the main thread deletes items from the
// front. The count must end at exactly kItems, so no item is freed twice or lost.
TEST(SyncList, AcquireRacesDeleteAndEveryItemIsFreedOnce) {
  std::atomic<int> destroyed{0};
  constexpr int kItems = 2000;
  TIntItems list;
  for (int i = 0; i < kItems; ++i) list.AddValue(i, &destroyed);
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&, t] {
      std::mt19937 rng(t);
      while (!stop) {
        list.BeginRead();
        // The count is read under the list's read lock, but the list can shrink before
        // AcquireItemAt, so the acquire may find nothing.
        const std::int32_t n = list.RawCount();
        list.EndRead();
        // An empty list is skipped; the modulo below would divide by zero.
        if (n == 0) continue;
        TItemRef<TIntItem> item(static_cast<TIntItem*>(list.AcquireItemAt(rng() % n)));
        if (!item) continue;
        item->BeginRead();
        // The volatile read keeps the load of Value, so the item is really read while it is held.
        volatile int v = item->Value;
        (void)v;
        item->EndRead();
      }
    });
  while (list.Count() > 0) list.Delete(0);
  // All items are gone before stop is set. Each reader's TItemRef releases its item before join
  // returns, so destroyed is final here.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(destroyed, kItems);
}

// The brackets nest: OnChange fires once, at the outermost EndUpdate, not at the inner one.
TEST(SyncList, UpdatesNestAndChangeFiresOnce) {
  TIntItems list;
  int changes = 0;
  list.OnChange = [&](TSyncObjList*) { ++changes; };
  list.BeginUpdate();
  list.BeginUpdate();
  EXPECT_TRUE(list.IsUpdating());
  list.AddValue(1);
  list.EndUpdate();
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(list.IsUpdating());
}

// The view bracket makes IsUpdating true, yet the writer's own Begin/EndUpdate still fires
// OnChange inside it.
TEST(SyncList, AViewBracketDoesNotSwallowTheWritersChange) {
  TIntItems list;
  int changes = 0;
  list.OnChange = [&](TSyncObjList*) { ++changes; };
  list.BeginViewUpdate();
  EXPECT_TRUE(list.IsUpdating());
  list.BeginUpdate();
  list.AddValue(1);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndViewUpdate();
  EXPECT_FALSE(list.IsUpdating());
}

struct TSortCase {
  const char* Name;
  std::vector<int> Values;
};

class SortCases : public ::testing::TestWithParam<TSortCase> {};

// The result must equal std::sort of the same values, including the empty, single and all-equal
// lists.
TEST_P(SortCases, SortsToAPermutation) {
  TIntItems list;
  for (int v : GetParam().Values) list.AddValue(v);
  list.Sort();
  std::vector<int> expected = GetParam().Values;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list.Values(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, SortCases,
                         ::testing::Values(TSortCase{"Empty", {}}, TSortCase{"One", {4}},
                                           TSortCase{"AllEqual", {2, 2, 2, 2, 2}},
                                           TSortCase{"Reversed", {5, 4, 3, 2, 1}},
                                           TSortCase{"Mixed", {3, 9, 1, 3, 7, 0, 9, 2}}),
                         test::ByName());

struct TMergeCase {
  const char* Name;
  std::vector<int> Listed;  // sorted
  std::vector<int> Batch;   // any order
};

class MergeCases : public ::testing::TestWithParam<TMergeCase> {};

// The result is the stable sort of the list followed by the batch: equal
// values keep the listed ones first, then the batch's in its order.
TEST_P(MergeCases, MergesAsAStableSortOfListThenBatch) {
  // expected holds item pointers, so the check is on item identity, not just value. In
  // TiesGoAfterListed, listed 2,2,5 and batch 2,5,2,1 give 1, the two listed 2s, the batch's 2s in
  // batch order, the listed 5, then the batch's 5.
  const auto& c = GetParam();
  TIntItems list;
  std::vector<TIntItem*> expected;
  for (std::size_t i = 0; i < c.Listed.size(); ++i) expected.push_back(list.AddValue(c.Listed[i]));
  std::vector<TObject*> batch;
  std::atomic<int> destroyed{0};
  for (int v : c.Batch) {
    // Only the batch items get the counter, so destroyed counts them alone.
    auto* item = new TIntItem(&list, v, &destroyed);
    batch.push_back(item);
    expected.push_back(item);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const TIntItem* a, const TIntItem* b) { return a->Value < b->Value; });
  list.MergeSorted(batch);
  ASSERT_EQ(list.Count(), static_cast<std::int32_t>(expected.size()));
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.ItemAt(i), expected[i]) << i;
  // Clear frees the batch items, which shows that MergeSorted gave the list their ownership.
  list.Clear();
  EXPECT_EQ(destroyed.load(), static_cast<int>(c.Batch.size()));  // the list owns them
}

INSTANTIATE_TEST_SUITE_P(Lists, MergeCases,
                         ::testing::Values(TMergeCase{"IntoEmpty", {}, {4, 1, 3}},
                                           TMergeCase{"NothingToAdd", {1, 2}, {}},
                                           TMergeCase{"AllBefore", {5, 6}, {2, 1}},
                                           TMergeCase{"AllAfter", {1, 2}, {9, 7}},
                                           TMergeCase{"Interleaved", {1, 3, 5, 7}, {6, 0, 4, 8, 2}},
                                           TMergeCase{
                                               "TiesGoAfterListed", {2, 2, 5}, {2, 5, 2, 1}}),
                         test::ByName());

struct TRepositionCase {
  const char* Name;
  std::vector<int> Values;  // sorted
  int Index;
  int NewValue;
  int ExpectedPosition;
};

class RepositionCases : public ::testing::TestWithParam<TRepositionCase> {};

// The value is changed in place, then Reposition moves the item and returns its new index.
// MiddleForward: in 1,3,5,7,9, index 1 set to 6 lands after 5, at 2. AllEqual expects index 1
// among four 4s to land at 2.
TEST_P(RepositionCases, LandsAtTheSortedPlace) {
  const auto& c = GetParam();
  TIntItems list;
  for (int v : c.Values) list.AddValue(v);
  auto* item = static_cast<TIntItem*>(list.ItemAt(c.Index));
  item->Value = c.NewValue;
  EXPECT_EQ(list.Reposition(c.Index), c.ExpectedPosition);
  EXPECT_EQ(list.ItemAt(c.ExpectedPosition), item);
  const std::vector<int> values = list.Values();
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // After Reposition, ExcludedIndex must be back to -1.
  EXPECT_EQ(list.ExcludedIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RepositionCases,
    ::testing::Values(TRepositionCase{"OnlyItem", {5}, 0, 9, 0},
                      TRepositionCase{"FirstToEnd", {1, 3, 5, 7}, 0, 10, 3},
                      TRepositionCase{"LastToFront", {1, 3, 5, 7}, 3, 0, 0},
                      TRepositionCase{"MiddleForward", {1, 3, 5, 7, 9}, 1, 6, 2},
                      TRepositionCase{"MiddleBackward", {1, 3, 5, 7, 9}, 3, 2, 1},
                      TRepositionCase{"StaysPut", {1, 3, 5, 7}, 2, 5, 2},
                      TRepositionCase{"AllEqual", {4, 4, 4, 4}, 1, 4, 2}),
    test::ByName());

struct TFindCase {
  const char* Name;
  std::vector<int> Values;
  int Key;
  bool Found;
  int Position;
};

class FindCases : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindCases, FindsOrGivesTheInsertPlace) {
  const auto& c = GetParam();
  TIntItems list;
  for (int v : c.Values) list.AddValue(v);
  list.Key = c.Key;
  // -7 is not a valid answer, so the check shows that Find wrote position even when nothing is
  // found.
  std::int32_t position = -7;
  EXPECT_EQ(list.Find(position), c.Found);
  EXPECT_EQ(position, c.Position);
}

// On a miss, position is the place to insert. In Between, 4 in 1,3,5,7 gives 2; in Empty, the
// answer is 0.
INSTANTIATE_TEST_SUITE_P(Lists, FindCases,
                         ::testing::Values(TFindCase{"Empty", {}, 3, false, 0},
                                           TFindCase{"OneEqual", {3}, 3, true, 0},
                                           TFindCase{"OneSmaller", {3}, 1, false, 0},
                                           TFindCase{"LargerThanAll", {1, 3, 5}, 9, false, 3},
                                           TFindCase{"Between", {1, 3, 5, 7}, 4, false, 2},
                                           TFindCase{"First", {1, 3, 5, 7}, 1, true, 0},
                                           TFindCase{"Last", {1, 3, 5, 7}, 7, true, 3}),
                         test::ByName());

// compare takes indices into v. With 5, the 2 at v[5] is placed among 1,2,2,2,3. It goes to 3,
// just after the 2 met first at position 2, not after the last 2. With 0, the range is empty and
// the answer is 0.
TEST(SyncList, InsertPositionPlacesAfterTheEqualElementMet) {
  const std::vector<int> v{1, 2, 2, 2, 3, 2};
  const auto compare = [&](std::int32_t a, std::int32_t b) { return v[a] - v[b]; };
  EXPECT_EQ(InsertPosition(0, compare), 0);
  EXPECT_EQ(InsertPosition(5, compare), 3);  // the search meets the 2 at position 2 first
}

}  // namespace
}  // namespace quenby
