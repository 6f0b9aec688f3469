/*
 * Maps each explorer kind to its stored name, its store code and what it can do, and converts
 * between kinds and chooser items. Names are looked up by the kind's ordinal in kNames. Any value
 * outside the enum falls back to ekNone, -1 or the preset.
 */
#include "app/ExplorerKind.h"

#include <array>

#include "settings/Options.h"

namespace quenby {

namespace {

constexpr std::array<std::string_view, kExplKindCount> kNames = {
    "ekNone", "ekOutlook", "ekOfficeOutlook", "ekEudora", "ekUnixBox", "ekEmlFiles", "ekVirtual"};

}  // namespace

std::string_view ExplKindName(TMesgExplKind kind) {
  // Any value outside 0 .. kExplKindCount-1 gets the name "ekNone" instead of reading past the
  // array.
  if (kind < 0 || kind >= kExplKindCount) return kNames[ekNone];
  return kNames[static_cast<std::size_t>(kind)];
}

// A linear search with exact, case-sensitive matching. The index of the match is the ordinal, so
// kNames must stay in enum order.
std::optional<TMesgExplKind> ExplKindFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<TMesgExplKind>(i);
  return std::nullopt;
}

std::int32_t ExplKindStoreKind(TMesgExplKind kind) {
  switch (kind) {
    case ekOutlook: return 2;
    case ekEudora:
    case ekUnixBox: return 4;
    case ekEmlFiles: return 1;
    case ekVirtual: return 0;
    default: return -1;
  }
}

bool ExplKindAcceptsDrops(TMesgExplKind kind) {
  return kind == ekEudora || kind == ekUnixBox || kind == ekEmlFiles || kind == ekVirtual;
}

bool ExplKindMayHaveTree(TMesgExplKind kind) {
  return kind == ekOutlook || kind == ekOfficeOutlook || kind == ekEmlFiles;
}

bool ExplKindOffered(TMesgExplKind kind, std::uint8_t availableKinds) {
  switch (kind) {
    // Only Office Outlook and Eudora depend on the available-kind bits. ekNone is never offered,
    // and every other kind always is.
    case ekOfficeOutlook: return (availableKinds & kKindOfficeOutlook) != 0;
    case ekEudora: return (availableKinds & kKindEudora) != 0;
    case ekNone: return false;
    default: return true;
  }
}

std::int32_t ExplKindChooserItem(TMesgExplKind kind) {
  // The chooser skips ekNone, so ekEudora (3) becomes item 2.
  return kind > ekNone && kind < kExplKindCount ? kind - 1 : -1;
}

TMesgExplKind ExplKindOfChooserItem(std::int32_t item, TMesgExplKind preset,
                                    std::uint8_t availableKinds) {
  // There are 6 items, so item 5 gives ekVirtual, while 6 or -1 gives the preset.
  if (item < 0 || item >= kExplKindCount - 1) return preset;
  const auto kind = static_cast<TMesgExplKind>(item + 1);
  return ExplKindOffered(kind, availableKinds) ? kind : preset;
}

}  // namespace quenby
