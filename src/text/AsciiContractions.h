#pragma once
// Whether a collation joins ASCII characters into one weight: a
// contraction of ASCII characters only, as "ch" in Czech. Keys of ASCII
// texts are then not built from single characters' weights.

#include <unicode/ucol.h>

namespace quenby {

// Read from the collator's tailoring alone: the root collation joins no
// ASCII characters (a test keeps that true of the ICU at hand), and
// listing every contraction of a collator takes ICU tens of milliseconds.
// True when the tailoring cannot be read.
bool JoinsAsciiCharacters(const UCollator* collator);

}  // namespace quenby
