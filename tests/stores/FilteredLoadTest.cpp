// A search filter following a mailbox as its load merges batch after batch
// into a list sorted by subject, so that each batch lands all over it.
#include <gtest/gtest.h>

#include <unordered_set>

#include "QuietItemsView.h"
#include "TempDir.h"
#include "model/MultiReadSync.h"
#include "model/RowFilter.h"
#include "stores/UnixMesgItems.h"

namespace quenby::test {
namespace {

// Brings the filter up to date at every count the load posts, as the list
// view does, and compares its rows with the hits found by reading the list.
class TFilteringView : public TQuietItemsView {
 public:
  TFilteringView(TMesgItems& items, std::unordered_set<std::string> hits)
      : Items_(items), Hits_(hits) {
    Filter_.SetKeys(std::move(hits));
    Items_.FollowInserts(true);
  }
  void SetItemCount(std::int32_t) override { Check(); }
  void PostItemCount(std::int32_t) override { Check(); }

  void Check() {
    TReadLock read(Items_.Lock());
    Filter_.Update(Items_);
    std::vector<std::int32_t> rows, expected;
    for (std::int32_t row = 0; row < Filter_.RowCount(Items_.RawCount()); ++row)
      rows.push_back(Filter_.IndexOfRow(row));
    for (std::int32_t i = 0; i < Items_.RawCount(); ++i)
      if (Hits_.contains(Items_.ItemAt(i)->GetKey())) expected.push_back(i);
    EXPECT_EQ(rows, expected) << "at " << Items_.RawCount() << " messages";
    ++Checks;
  }

  int Checks = 0;

 private:
  TMesgItems& Items_;
  const std::unordered_set<std::string> Hits_;
  TRowFilter Filter_;
};

TEST(FilteredLoad, TheFilteredRowsStayRightAcrossTheBatchesOfALoad) {
  TTempDir dir;
  constexpr int kMessages = 3000;
  std::string box;
  std::unordered_set<std::string> hits{"no such key"};
  for (int i = 0; i < kMessages; ++i) {
    if (i % 3 == 0) hits.insert(std::to_string(box.size()));  // keyed by offset
    box += "From a Tue Mar  5 14:03:07 2002\nSubject: s" + std::to_string(i * 7919 % 1000) +
           "\n\nbody\n\n";
  }
  WriteAll(dir / "box.mbox", box);
  TMemMesgItems items;
  items.SetSortOrder({msSubject, false, {}});
  TFilteringView view(items, hits);
  items.View().Attach(&view);
  LoadMailbox(items, dir / "box.mbox");
  view.Check();
  items.View().Detach();
  ASSERT_EQ(items.Count(), kMessages);
  EXPECT_GE(view.Checks, 10);
}

}  // namespace
}  // namespace quenby::test
