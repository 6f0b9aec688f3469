// The copier's percentage and progress bar for files small and large.
#include <gtest/gtest.h>

#include <cstdint>

#include "transfer/CopyProgress.h"

namespace quenby {
namespace {

// 2^30 bytes. The 5 GiB cases go past the 32-bit range, so they check that CopyPercent works in
// 64-bit values.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

TEST(CopyProgress, PercentageOfTheCurrentFile) {
  struct TCase {
    std::int64_t Done, Size;
    int Percent;
  };
  // Percentages are truncated: 9,999 of 1,000,000 is 0.9999% and gives 0. A 99-byte file is
  // expected at 0 even when it is done, 0 of 0 gives 0, and Done past Size is capped at 100.
  const TCase cases[] = {
      {9'999, 1'000'000, 0},
      {10'000, 1'000'000, 1},
      {999'999, 1'000'000, 99},
      {1'000'000, 1'000'000, 100},
      {0, 99, 0},
      {99, 99, 0},
      {0, 0, 0},
      {150, 100, 100},
      {5 * kGiB, 5 * kGiB, 100},
      {5 * kGiB / 2, 5 * kGiB, 50},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CopyPercent(c.Done, c.Size), c.Percent) << c.Done << " of " << c.Size;
}

TEST(CopyProgress, BarCountsBytesUpTo2GiBAndThousandthsAbove) {
  struct TCase {
    std::int64_t Done, Size;
    int Range, Position;
  };
  // Up to 2 GiB the bar counts bytes, so 2 GiB minus 1 gives 2,147,483,647, the largest int. At 5
  // GiB it runs from 0 to 1,000 instead: 2.5 of 5 GiB is 500, and 6 of 5 GiB is capped at 1,000.
  const TCase cases[] = {
      {500, 1'000, 1'000, 500},
      {2 * kGiB - 1, 2 * kGiB - 1, 2'147'483'647, 2'147'483'647},
      {0, 5 * kGiB, 1'000, 0},
      {5 * kGiB / 2, 5 * kGiB, 1'000, 500},
      {6 * kGiB, 5 * kGiB, 1'000, 1'000},
      {0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    const TProgressBarScale bar = ProgressBarScale(c.Done, c.Size);
    EXPECT_EQ(bar.Range, c.Range) << c.Done << " of " << c.Size;
    EXPECT_EQ(bar.Position, c.Position) << c.Done << " of " << c.Size;
  }
}

}  // namespace
}  // namespace quenby
