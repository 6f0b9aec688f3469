#pragma once
// Every language-file text the program asks for, by section and key: the
// code reads its texts through these constants, and the test of the
// shipped language file checks it against AllLanguageKeys(). Both come
// from the one list in LanguageKeys.inc, so they cannot drift apart.
// Numbered keys must exist (a missing one is an error); named keys read as
// empty when missing but are shipped all the same.

#include <cstdint>
#include <span>
#include <string_view>

namespace quenby::lang {

struct TLangKey {
  std::u16string_view Section;
  std::u16string_view Name;  // empty for a numbered key
  std::int32_t Number = -1;
};

constexpr TLangKey Named(std::u16string_view section, std::u16string_view name) {
  return {section, name, -1};
}
constexpr TLangKey Numbered(std::u16string_view section, std::int32_t number) {
  return {section, {}, number};
}

// Each section's keys in a namespace of their own, with its name as
// kSection: lang::mesg_fields::Subject.
#define QUENBY_SECTION(ns, section)                        \
  namespace ns {                                           \
  inline constexpr std::u16string_view kSection = section; \
  }
#define QUENBY_NAMED(ns, constant, name)                      \
  namespace ns {                                              \
  inline constexpr TLangKey constant = Named(kSection, name); \
  }
#define QUENBY_NUMBERED(ns, constant, number)                      \
  namespace ns {                                                   \
  inline constexpr TLangKey constant = Numbered(kSection, number); \
  }
#define QUENBY_ENTRIES(ns, first, last)
#include "settings/LanguageKeys.inc"
#undef QUENBY_SECTION
#undef QUENBY_NAMED
#undef QUENBY_NUMBERED
#undef QUENBY_ENTRIES

// Every key above, and every numbered entry the code reads by index.
std::span<const TLangKey> AllLanguageKeys();

}  // namespace quenby::lang
