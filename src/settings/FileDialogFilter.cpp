/*
 * Builds a Qt file-dialog filter from the "FileExt" entries of the language table in force,
 * joining one converted entry per key with ";;". An entry containing "|" is read as
 * description/pattern pairs by FromPairs; any other entry goes through QtForm, which only respaces
 * the patterns inside its last parentheses. Both paths end in Patterns, which turns ";"-separated
 * lists into blank-separated ones.
 */
#include "settings/FileDialogFilter.h"

#include "settings/GlobStrings.h"

namespace quenby {

namespace {

// Splits on ";", drops empty pieces, maps "*.*" to "*" and joins with single blanks. For example
// "*.eml;;*.*" gives "*.eml *". The loop runs while start <= size so the piece after the last ";"
// is read; an empty list runs once and returns empty.
std::u16string Patterns(std::u16string_view list) {
  std::u16string out;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(u';', start), list.size());
    std::u16string_view pattern = list.substr(start, end - start);
    if (pattern == u"*.*") pattern = u"*";
    if (!pattern.empty()) out.append(out.empty() ? u"" : u" ").append(pattern);
    start = end + 1;
  }
  return out;
}

// "desc|pat;pat|desc|pat" -> "desc (pat pat);;desc (pat)".
std::u16string FromPairs(std::u16string_view text) {
  std::u16string out;
  while (!text.empty()) {
    const std::size_t bar = text.find(u'|');
    const std::u16string_view description = text.substr(0, bar);
    std::u16string_view patterns;
    if (bar == std::u16string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(bar + 1);
      const std::size_t next = text.find(u'|');
      patterns = text.substr(0, next);
      text = next == std::u16string_view::npos ? std::u16string_view() : text.substr(next + 1);
    }
    // A pair with an empty description is dropped with its patterns. A trailing description with
    // no "|" after it still yields "desc ()".
    if (description.empty()) continue;
    if (!out.empty()) out += u";;";
    out.append(description).append(u" (").append(Patterns(patterns)).append(u")");
  }
  return out;
}

// "desc (pat;pat)" -> "desc (pat pat)": Qt separates patterns by blanks
// and would take "*.mbx;*.mbox" for one pattern that matches nothing.
std::u16string QtForm(std::u16string_view text) {
  // Taking the last parentheses keeps an earlier "(" inside the description. For example "Mail
  // (old) (*.mbx;*.mbox)" converts only "*.mbx;*.mbox".
  const std::size_t open = text.rfind(u'(');
  const std::size_t close = text.rfind(u')');
  // Without a "(" before a ")", the entry is passed on unchanged.
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
    return std::u16string(text);
  std::u16string out(text.substr(0, open + 1));
  out.append(Patterns(text.substr(open + 1, close - open - 1))).append(text.substr(close));
  return out;
}

}  // namespace

std::u16string FileDialogFilter(std::initializer_list<std::u16string_view> keys) {
  const auto table = GlobStrings();
  std::u16string filter;
  for (const std::u16string_view key : keys) {
    const std::u16string entry = table->SectionValue(u"FileExt", key);
    // Missing or empty keys add nothing, not even a separator.
    if (entry.empty()) continue;
    const std::u16string converted =
        entry.find(u'|') == std::u16string::npos ? QtForm(entry) : FromPairs(entry);
    if (!filter.empty()) filter += u";;";
    filter += converted;
  }
  return filter;
}

}  // namespace quenby
