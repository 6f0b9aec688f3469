#include "speech/CodePoints.h"

namespace quenby {

// Records the UTF-16 start of each code point plus the text's end, so a code-point index maps to a
// UTF-16 offset with one look-up. Example: "a", U+1F600, "b" is four units and gives offsets 0, 1,
// 3, 4.
TCodePointMap::TCodePointMap(std::u16string_view text) {
  Offsets_.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    Offsets_.push_back(static_cast<std::int32_t>(i));
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) ++i;
  }
  Offsets_.push_back(static_cast<std::int32_t>(text.size()));
}

std::int32_t TCodePointMap::Utf16Offset(std::int64_t codePoint) const {
  if (codePoint < 0) return 0;
  if (codePoint >= static_cast<std::int64_t>(Offsets_.size())) return Offsets_.back();
  return Offsets_[static_cast<std::size_t>(codePoint)];
}

}  // namespace quenby
