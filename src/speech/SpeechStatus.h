#pragma once
// Why reading aloud cannot start, in the language file's words: the
// Speak! menu says it where the user looks for speech, not only in the
// engine dialog.

#include <string>

#include "speech/MultiSapiEngines.h"

namespace quenby {

// Empty while an engine is chosen. Otherwise: still looking for engines;
// no engine chosen though voices are there; or no engine can speak here,
// with each family's reason (its probe's error, or that it has no voice).
std::u16string SpeechUnavailableReason(const TMultiSapiEngines& engines);

}  // namespace quenby
