// A search filter over a collection that grows batch by batch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestItems.h"
#include "model/MultiReadSync.h"
#include "model/RowFilter.h"

namespace quenby {
namespace {

using test::TIntItem;
using test::TIntItems;

// Keyed by its value; counts the keys read, the filter's work per item.
class TCountedItem : public TIntItem {
 public:
  TCountedItem(TIntItems* owner, int value, int* reads) : TIntItem(owner, value), Reads_(reads) {
    Key = "k" + std::to_string(value);
  }
  std::string GetKey() const override {
    ++*Reads_;
    return Key;
  }

 private:
  int* Reads_;
};

class RowFilterTest : public testing::Test {
 protected:
  void Merge(const std::vector<int>& values) {
    std::vector<TObject*> batch;
    for (int v : values) batch.push_back(new TCountedItem(&Items_, v, &Reads_));
    Items_.MergeSorted(batch);
  }
  // The filter's rows as collection indices, after an update.
  std::vector<std::int32_t> Rows() {
    TReadLock read(Items_.Lock());
    Filter_.Update(Items_);
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < Filter_.RowCount(Items_.RawCount()); ++row)
      rows.push_back(Filter_.IndexOfRow(row));
    return rows;
  }
  // The hits (values divisible by 3), found without the filter.
  std::vector<std::int32_t> Hits() const {
    TReadLock read(Items_.Lock());
    std::vector<std::int32_t> rows;
    for (std::int32_t i = 0; i < Items_.RawCount(); ++i)
      if (static_cast<const TIntItem*>(Items_.RawItems(i))->Value % 3 == 0) rows.push_back(i);
    return rows;
  }

  // The indices of the items whose key is in keys, read without the filter.
  std::vector<std::int32_t> Shown(const std::unordered_set<std::string>& keys) const {
    TReadLock read(Items_.Lock());
    std::vector<std::int32_t> rows;
    for (std::int32_t i = 0; i < Items_.RawCount(); ++i)
      if (keys.contains(static_cast<const TIntItem*>(Items_.RawItems(i))->Key)) rows.push_back(i);
    return rows;
  }

  TIntItems Items_;
  TRowFilter Filter_;
  int Reads_ = 0;
};

TEST_F(RowFilterTest, FollowsInsertsByTheirKeysAloneAndRereadsAfterOtherChanges) {
  std::vector<int> first;
  for (int v = 0; v < 10000; v += 10) first.push_back(v);
  Items_.FollowInserts(true);
  Merge(first);
  std::unordered_set<std::string> keys;
  for (int v = 0; v < 30000; v += 3) keys.insert("k" + std::to_string(v));
  Filter_.SetKeys(std::move(keys));
  ASSERT_EQ(Rows(), Hits());
  ASSERT_EQ(Reads_, 1000);

  std::vector<int> large;
  for (int v = 20000; v < 21200; ++v) large.push_back(v);
  struct TStep {
    const char* What;
    std::function<void()> Change;
    bool Reread;  // every key read, else only the new items'
    int NewItems;
  } steps[] = {
      {"a batch all over the list",
       [&] {
         Merge({1, 15, 4995, 4996, 9999, 20001});
       },
       false, 6},
      {"an item at the end", [&] { Items_.Add(new TCountedItem(&Items_, 3, &Reads_)); }, false, 1},
      {"two batches between looks",
       [&] {
         Merge({2, 6});
         Merge({0, 12000});
       },
       false, 4},
      {"a sort", [&] { Items_.Sort(); }, true, 0},
      {"a deletion", [&] { Items_.Delete(0); }, true, 0},
      {"a batch larger than the list was", [&] { Merge(large); }, true, 0},
      {"a batch after a reread",
       [&] {
         Merge({5, 6});
       },
       false, 2},
  };
  for (const TStep& step : steps) {
    step.Change();
    Reads_ = 0;
    EXPECT_EQ(Rows(), Hits()) << step.What;
    EXPECT_EQ(Reads_, step.Reread ? Items_.Count() : step.NewItems) << step.What;
  }

  // Not followed: the log may not tell all, so every key is read.
  Items_.FollowInserts(false);
  Merge({7, 9});
  Reads_ = 0;
  EXPECT_EQ(Rows(), Hits());
  EXPECT_EQ(Reads_, Items_.Count());
}

// A search's hits grow batch by batch as its index is built: each change
// reads the items of the changed hits alone, every key having been indexed
// when the rows were read whole.
TEST_F(RowFilterTest, ChangedKeysReadOnlyTheirItemsOnceEveryKeyIsIndexed) {
  std::vector<int> even;
  for (int v = 0; v < 2000; v += 2) even.push_back(v);
  Items_.FollowInserts(true);
  Merge(even);
  std::unordered_set<std::string> keys{"k4", "k10"};
  Filter_.SetKeys(keys);
  ASSERT_EQ(Rows(), Shown(keys));

  const auto named = [](const std::vector<int>& values) {
    std::unordered_set<std::string> out;
    for (int v : values) out.insert("k" + std::to_string(v));
    return out;
  };
  struct TStep {
    const char* What;
    std::function<void()> Change;  // to the collection, before the keys change
    std::vector<int> Added, Removed;
    int Reads;
  } steps[] = {
      {"hits added, one of an item not in the list", [] {}, {6, 1998, 3}, {}, 2},
      {"hits added and dropped", [] {}, {0, 100}, {4, 10}, 4},
      {"a hit added again, a key not shown dropped", [] {}, {0}, {7}, 0},
      {"a load's batch: its keys read, then every key indexed anew",
       [&] {
         Merge({1, 3, 5});
       },
       {1},
       {},
       3 + 1003 + 1},
      {"a second item of a shown key", [&] { Merge({100}); }, {}, {100}, 1 + 1004 + 2},
      {"a sort: every key read and indexed anew",
       [&] { Items_.Sort(); },
       {1500, 5},
       {1998},
       1004 + 3},
      {"every hit dropped", [] {}, {}, {0, 1, 3, 5, 6, 1500}, 6},
  };
  for (const TStep& step : steps) {
    step.Change();
    Reads_ = 0;
    const std::unordered_set<std::string> added = named(step.Added), removed = named(step.Removed);
    {
      TReadLock read(Items_.Lock());
      Filter_.ChangeKeys(Items_, added, removed);
    }
    for (const std::string& key : removed) keys.erase(key);
    keys.insert(added.begin(), added.end());
    EXPECT_EQ(Rows(), Shown(keys)) << step.What;
    EXPECT_EQ(Reads_, step.Reads) << step.What;
  }
  EXPECT_TRUE(Rows().empty());

  // Another search over the list as indexed reads its hits' items alone.
  keys = named({2, 4, 6});
  Filter_.SetKeys(keys);
  Reads_ = 0;
  EXPECT_EQ(Rows(), Shown(keys));
  EXPECT_EQ(Reads_, 3);
}

}  // namespace
}  // namespace quenby
