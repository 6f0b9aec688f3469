#pragma once
// What the copier's progress dialog shows for the current file: the
// percentage of its label and the position of its bar.

#include <cstdint>

namespace quenby {

// done div (size div 100), at most 100; 0 while size div 100 is 0, so a
// file under 100 bytes shows 0 % throughout.
int CopyPercent(std::int64_t done, std::int64_t size);

// A progress bar takes int: a file larger than that is shown in
// thousandths of its size.
struct TProgressBarScale {
  int Range = 0;
  int Position = 0;
};
TProgressBarScale ProgressBarScale(std::int64_t done, std::int64_t size);

}  // namespace quenby
