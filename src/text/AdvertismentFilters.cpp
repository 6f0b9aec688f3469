/*
 * Cleans a received body's lines in place, from the top and from the bottom. The greeting filter
 * drops separator lines and then up to three greeting or quote-introduction lines, each tested
 * only against whatever line is first at that moment. The advertisement filter cuts the list at a
 * dictionary match and then drops the trailing separators. ApplyBodyFilters runs the greeting
 * filter before the advertisement filter, and only when the options switch each one on.
 */
#include "text/AdvertismentFilters.h"

#include <algorithm>
#include <memory>

#include "settings/AtcIndex.h"
#include "settings/Options.h"

namespace quenby {

namespace {

// The greeting markers are ASCII, and no other character folds to theirs.
bool SameAscii(std::u16string_view text, std::u16string_view marker) {
  return std::equal(text.begin(), text.end(), marker.begin(), marker.end(),
                    [](char16_t a, char16_t b) {
                      const auto lower = [](char16_t c) {
                        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
                      };
                      return lower(a) == lower(b);
                    });
}

bool StartsWith(std::u16string_view line, std::u16string_view marker) {
  line = AtcTrimmed(line);
  // The length check comes before substr, so a marker longer than the trimmed line simply fails
  // the match.
  return line.size() >= marker.size() && SameAscii(line.substr(0, marker.size()), marker);
}

bool EndsWith(std::u16string_view line, std::u16string_view marker) {
  line = AtcTrimmed(line);
  return line.size() >= marker.size() &&
         SameAscii(line.substr(line.size() - marker.size()), marker);
}

void DeleteFirstIf(TWideLines& lines, bool (*matches)(std::u16string_view, std::u16string_view),
                   std::u16string_view marker) {
  if (!lines.empty() && matches(lines.front(), marker)) lines.erase(lines.begin());
}

void CutAt(TWideLines& lines, std::size_t line) {
  lines.resize(line);
  DeleteTrailingSeparators(lines);
}

}  // namespace

bool IsFillerLine(std::u16string_view line) {
  const std::u16string text = AtcNormalized(line);
  return text.size() < 2 ||
         std::all_of(text.begin(), text.end(), [&](char16_t c) { return c == text.front(); });
}

void DeleteLeadingSeparators(TWideLines& lines) {
  const auto first = std::find_if_not(
      lines.begin(), lines.end(), [](const std::u16string& line) { return IsFillerLine(line); });
  lines.erase(lines.begin(), first);
}

void DeleteTrailingSeparators(TWideLines& lines) {
  while (!lines.empty() && IsFillerLine(lines.back())) lines.pop_back();
}

void RemoveGreetings(TWideLines& lines) {
  DeleteLeadingSeparators(lines);
  // Each step only looks at the current first line. A greeting that sits below other text stays
  // where it is.
  DeleteFirstIf(lines, StartsWith, u"hello");
  DeleteLeadingSeparators(lines);
  DeleteFirstIf(lines, StartsWith, u"you wrote  on");
  DeleteFirstIf(lines, EndsWith, u"you wrote:");
  DeleteLeadingSeparators(lines);
}

bool IsAdvertLine(const TAtcIndex& dictionary, std::u16string_view line, std::int32_t level) {
  return dictionary.HasSimilarEntry(line, level);
}

void RemoveAdvertisements(TWideLines& lines, const TAtcIndex* dictionary, std::int32_t level) {
  if (!dictionary || lines.empty()) return;
  // Normalised once for both passes; short lines take part in neither.
  std::vector<std::u16string> normalised(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    normalised[i] = AtcNormalized(lines[i]);
    if (normalised[i].size() <= kAtcShortLength) continue;
    if (dictionary->HasEntry(normalised[i])) return CutAt(lines, i);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The fuzzy pass runs only when no line equals an entry exactly. It reuses the normalised
    // copies made in the first pass.
    if (normalised[i].size() > kAtcShortLength && IsAdvertLine(*dictionary, normalised[i], level))
      return CutAt(lines, i);
  }
  // Reached only when nothing matched. The separators at the end still go.
  DeleteTrailingSeparators(lines);
}

void ApplyBodyFilters(TWideLines& lines, const TOptions& options, bool advertisements) {
  if (options.GreetingFilter) RemoveGreetings(lines);
  if (advertisements && options.AdvertismentFilter) {
    // Holding the shared_ptr keeps this snapshot alive until RemoveAdvertisements returns.
    const std::shared_ptr<const TAtcIndex> dictionary = options.Dictionary().Snapshot();
    RemoveAdvertisements(lines, dictionary.get(), options.AdvertismentLevel());
  }
}

}  // namespace quenby
