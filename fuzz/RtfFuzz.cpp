// The rich text reader over arbitrary input, read as stored bytes and as
// UTF-16 text. Besides the sanitizers' checks, the model must stay within
// the input's size: every character it holds comes from at least one unit
// of input, so a crafted document cannot make the reader's output explode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/RtfReader.h"

namespace {

std::size_t TextUnits(const quenby::TStyledText& text) {
  std::size_t units = 0;
  for (const auto& paragraph : text.Paragraphs)
    for (const auto& run : paragraph.Runs) units += run.Text.size();
  return units;
}

template <class CharT>
void Read(std::basic_string_view<CharT> input) {
  (void)quenby::IsRtfText(input);
  const quenby::TStyledText text = quenby::ReadRtf(input);
  if (TextUnits(text) > input.size() || text.Paragraphs.size() > input.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Read(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<char16_t> wide(size / 2);
  if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(char16_t));
  Read(std::u16string_view(wide.data(), wide.size()));
  return 0;
}
