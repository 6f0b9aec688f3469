#pragma once
// The user's collation (ICU's default locale), for ordering message lists.
// ICU collators are not shareable between threads: each thread opens its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenby {

// Negative, zero or positive. Without a collator, the code units' order.
int CollateWide(std::u16string_view a, std::u16string_view b);
int CollateUtf8(std::string_view a, std::string_view b);
// A byte key whose plain byte order (unsigned) is CollateWide's order.
std::string CollationKey(std::u16string_view text);
// For a text whose key CollationKey builds from its characters' primary
// weights (most ASCII texts), the ranks of its first 16 characters'
// primary weights among all those, one byte each below 128, padded with
// zeros, as two big-endian numbers: two such heads that differ order as
// the texts' keys do. None for other texts, or when the weights are such
// that ranks cannot stand for them.
struct TCollationHead {
  std::array<std::uint64_t, 2> Ranks{};
  // The bytes of the key those characters' weights take: the keys of two
  // texts with equal ranks are equal that far.
  std::size_t KeyBytes = 0;
};
std::optional<TCollationHead> CollationHead(std::u16string_view text);

}  // namespace quenby
