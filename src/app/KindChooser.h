#pragma once
// The explorer-kind chooser: the six kinds as a radio group named by the
// language section "MesgExplType", those the options lack disabled.

#include <cstdint>

#include "app/ExplorerKind.h"

namespace quenby {

// OK: the chosen kind; Cancel, or OK with nothing chosen: preset. The
// preset's item is preselected (none for ekNone).
TMesgExplKind ChooseExplorerKind(TMesgExplKind preset, std::uint8_t availableKinds);

}  // namespace quenby
