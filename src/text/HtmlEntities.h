#pragma once
// Character references of HTML text.

#include <cstdint>
#include <string_view>

namespace quenby {

// The character of a named reference ("amp", "eacute"), case-sensitive;
// 0 when the name is unknown.
char32_t NamedEntity(std::string_view name);
// The character of a numeric reference as browsers read it: 80-9F by
// windows-1252, and U+FFFD for 0, surrogates and values past U+10FFFF.
char32_t NumericEntity(std::uint64_t code);

}  // namespace quenby
