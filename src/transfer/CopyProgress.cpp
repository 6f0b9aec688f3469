/*
 * Turns the bytes done of the current file into the label's percentage and the bar's range and
 * position.
 */
#include "transfer/CopyProgress.h"

#include <algorithm>
#include <limits>

namespace quenby {

int CopyPercent(std::int64_t done, std::int64_t size) {
  const std::int64_t step = size / 100;
  if (step <= 0 || done <= 0) return 0;
  // For size 1000, step is 10: done 250 gives 25, and done past the size is capped at 100.
  return static_cast<int>(std::min<std::int64_t>(done / step, 100));
}

TProgressBarScale ProgressBarScale(std::int64_t done, std::int64_t size) {
  if (size <= 0) return {};
  done = std::clamp<std::int64_t>(done, 0, size);
  // A size that fits int is the range itself; a larger one becomes 1000, so half the file gives
  // position 500.
  if (size <= std::numeric_limits<int>::max())
    return {static_cast<int>(size), static_cast<int>(done)};
  constexpr int kPerMille = 1000;
  // done <= size < 2^63 / 1000 for any real file, so the product cannot wrap.
  return {kPerMille, static_cast<int>(done * kPerMille / size)};
}

}  // namespace quenby
