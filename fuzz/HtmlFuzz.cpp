// The HTML-to-text converter over arbitrary input taken as UTF-16 text (as
// the body reader hands it over). Besides the sanitizers' checks, the
// output must stay proportional to the input: nesting is drawn at most ten
// levels deep, so no markup can make the lines grow with the square of
// its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/HtmlToText.h"

namespace {

// Generous: a "<li>" ten lists deep writes about twenty characters of
// marker and indent for its four.
constexpr std::size_t kGrowth = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> wide(size / 2);
  if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(char16_t));
  // Also as Latin-1 bytes, so that the fuzzer's ASCII mutations reach the
  // markup directly.
  std::u16string narrow;
  for (std::size_t i = 0; i < size; ++i) narrow.push_back(static_cast<char16_t>(data[i]));
  for (const std::u16string_view input :
       {std::u16string_view(wide.data(), wide.size()), std::u16string_view(narrow)}) {
    std::size_t units = 0;
    for (const std::u16string& line : quenby::HtmlToTextLines(input)) units += line.size() + 1;
    if (units > kGrowth * input.size() + kGrowth) std::abort();
  }
  return 0;
}
