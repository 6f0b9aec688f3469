#pragma once
// Engines count positions in code points; the program's texts are UTF-16.

#include <cstdint>
#include <string_view>
#include <vector>

namespace quenby {

class TCodePointMap {
 public:
  explicit TCodePointMap(std::u16string_view text);
  std::int32_t CodePoints() const { return static_cast<std::int32_t>(Offsets_.size()) - 1; }
  // UTF-16 offset of the code point with 0-based index; the text's length
  // for an index at or past the end. A lone surrogate counts as one.
  std::int32_t Utf16Offset(std::int64_t codePoint) const;

 private:
  std::vector<std::int32_t> Offsets_;  // one per code point, plus the end
};

}  // namespace quenby
