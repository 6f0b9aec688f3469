/*
 * Builds every language key once, on first call, by expanding LanguageKeys.inc again with other
 * macros: sections add nothing, named and numbered entries add their constant, and a range adds
 * one numbered key per index.
 */
#include "settings/LanguageKeys.h"

#include <vector>

namespace quenby::lang {

std::span<const TLangKey> AllLanguageKeys() {
  static const std::vector<TLangKey> keys = [] {
    std::vector<TLangKey> all;
#define QUENBY_SECTION(ns, section)
#define QUENBY_NAMED(ns, constant, name) all.push_back(ns::constant);
#define QUENBY_NUMBERED(ns, constant, number) all.push_back(ns::constant);
// A range adds last-first+1 keys, so 3 to 5 adds 3, 4 and 5; a range whose first exceeds its last
// adds none.
#define QUENBY_ENTRIES(ns, first, last) \
  for (std::int32_t n = first; n <= last; ++n) all.push_back(Numbered(ns::kSection, n));
#include "settings/LanguageKeys.inc"
#undef QUENBY_SECTION
#undef QUENBY_NAMED
#undef QUENBY_NUMBERED
#undef QUENBY_ENTRIES
    return all;
  }();
  return keys;
}

}  // namespace quenby::lang
