#pragma once
// A stream error in the user's words: the language file's "Error" text for
// its kind (the built-in words without one), then the path, the offset and
// the detail.

#include <string>

#include "platform/Errors.h"

namespace quenby {

std::string StreamErrorText(const EStreamError& error);

}  // namespace quenby
