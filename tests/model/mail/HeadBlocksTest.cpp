#include "model/mail/HeadBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "model/SyncList.h"

namespace quenby {
namespace {

// Batches merged one after another must land where a search of the whole
// list puts them, equal values after the list's, whether the heads decide
// (their tens differ) or the values must be read. A list kept beside the
// blocks shows both the places and what the blocks hold, since later
// merges search what earlier ones left.
TEST(HeadBlocks, MergeAsASearchOfTheWholeListPlaces) {
  std::mt19937 rng(3);
  const auto random = [&](int count, int from, int to) {
    std::vector<int> batch(static_cast<std::size_t>(count));
    for (int& value : batch)
      value = from + static_cast<int>(rng() % static_cast<unsigned>(to - from));
    std::sort(batch.begin(), batch.end());
    return batch;
  };
  const std::vector<std::vector<int>> batches = {
      {},
      random(300, 0, 1000),  // into no blocks
      random(500, 0, 1000),
      random(400, 0, 30),         // three tens: mostly the values decide
      random(200, 2000, 3000),    // all after the list, into its last block
      random(200, -3000, -2000),  // all before it
      std::vector<int>(150, 500),
      random(1000, -5000, 5000),
      random(7, 0, 1000),
  };
  std::vector<int> list;
  THeadBlocks<int> blocks;
  blocks.Assign(list);
  int reads = 0;
  for (const std::vector<int>& batch : batches) {
    const auto before = [&](std::size_t k, std::size_t i) { return batch[k] < list[i]; };
    const std::vector<std::size_t> expected = PlacesInOrder(batch.size(), list.size(), before);
    const std::vector<std::size_t> places = blocks.Merge(
        batch,
        [&](std::size_t k, int head) {
          const int a = batch[k] / 10, b = head / 10;
          return a < b ? -1 : a > b ? 1 : 0;
        },
        [&](std::size_t k, std::size_t i) {
          ++reads;
          return before(k, i);
        });
    ASSERT_EQ(places, expected) << "batch of " << batch.size();
    InsertAtPlaces(list, batch, places);
    ASSERT_EQ(blocks.Size(), list.size());
  }
  EXPECT_GT(reads, 0);
  // Assigned afresh, the blocks hold the list as it is.
  blocks.Assign(list);
  const std::vector<int> last = {-4000, 0, 0, 4999};
  EXPECT_EQ(blocks.Merge(
                last, [](std::size_t, int) { return 0; },
                [&](std::size_t k, std::size_t i) { return last[k] < list[i]; }),
            PlacesInOrder(last.size(), list.size(),
                          [&](std::size_t k, std::size_t i) { return last[k] < list[i]; }));
}

}  // namespace
}  // namespace quenby
