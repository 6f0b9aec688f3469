#pragma once
// The filters a received message's body passes before it is shown: the
// greeting filter strips salutations and the line introducing the quote
// at the top, the advertisement filter cuts the body off at the first line
// that matches an entry of the advertisement dictionary. Both work on the
// body's lines; an empty list stays as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class TAtcIndex;
class TOptions;

using TWideLines = std::vector<std::u16string>;

// A separator: shorter than 2 characters once trimmed and upper-cased, or
// one character repeated ("-----", "aAaA").
bool IsFillerLine(std::u16string_view line);
void DeleteLeadingSeparators(TWideLines& lines);
void DeleteTrailingSeparators(TWideLines& lines);

// At the top only, with the separators around them: a line beginning with
// "Hello", then one beginning with "You wrote  on" (two spaces), then one
// ending in "you wrote:", each ignoring case; at most three lines besides
// separators.
void RemoveGreetings(TWideLines& lines);

// Whether some entry of dictionary is at least level percent similar to
// line (normalised as the dictionary's entries are).
bool IsAdvertLine(const TAtcIndex& dictionary, std::u16string_view line, std::int32_t level);

// Cuts the body at the first line longer than 3 characters that equals an
// entry (trimmed, ignoring case); failing that, at the first one that
// IsAdvertLine; then drops the separators left at the end, also when
// nothing matched. No dictionary: the lines stay as they are.
void RemoveAdvertisements(TWideLines& lines, const TAtcIndex* dictionary, std::int32_t level);

// Both filters as the options switch them, against the process-wide
// dictionary: what a received message's body goes through to be shown.
// advertisements false leaves the advertisement filter out whatever the
// option says (a digest, shown whole).
void ApplyBodyFilters(TWideLines& lines, const TOptions& options, bool advertisements = true);

}  // namespace quenby
