/*
 * Implements the rules of the bound edits that need no widget, each as a pure function of a text,
 * a caret or a range. Word jumps stop at IsWordDelimiter separators. TIntRange parses, clamps and
 * steps integers in 64 bits before narrowing to 32. CompletionRest picks the tail that a
 * completing edit proposes.
 */
#include "controls/BoundEditRules.h"

#include <algorithm>
#include <limits>

#include "controls/WideEditText.h"

namespace quenby {

namespace {

bool IsSeparator(QStringView text, qsizetype i) {
  return IsWordDelimiter(text[i].unicode());
}

}  // namespace

int NextWordStart(QStringView text, int caret) {
  const auto size = text.size();
  // An out-of-range caret comes back unchanged. Otherwise it skips the rest of the word, then the
  // separators: in "ab cd" caret 0 goes to 2, then to 3.
  if (size <= 2 || caret < 0 || caret >= size) return caret;
  qsizetype i = caret;
  while (i < size && !IsSeparator(text, i)) ++i;
  while (i < size && IsSeparator(text, i)) ++i;
  return static_cast<int>(i);
}

int PreviousWordStart(QStringView text, int caret) {
  // The caret may equal size, since it looks at i - 1. It passes separators first, then the word,
  // so it stops at that word's start.
  if (text.size() <= 2 || caret <= 0 || caret > text.size()) return caret;
  qsizetype i = caret;
  while (i > 0 && IsSeparator(text, i - 1)) --i;
  while (i > 0 && !IsSeparator(text, i - 1)) --i;
  return static_cast<int>(i);
}

std::int32_t TIntRange::Clamp(std::int64_t n) const {
  if (Min != Max) return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, Min, Max));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t TIntRange::PageStep() const {
  // Max 250 gives 25 and Max 50 gives 10, and the step is never below 10.
  return std::max<std::int64_t>(10, Max / 10);
}

std::int32_t TIntRange::ValueOf(QStringView text) const {
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  // An empty or non-numeric text yields Min as it stands, unclamped.
  return ok ? Clamp(n) : Min;
}

bool TIntRange::MinusAllowed(QStringView text, int caret) const {
  return Min < 0 && !text.startsWith(u'-') && caret == 0;
}

bool TIntRange::PasteAccepted(QStringView clip, QStringView text, int caret) const {
  bool ok = false;
  const int n = clip.toInt(&ok);
  // A failed parse compares "-1" with a clip that cannot be "-1", so non-numbers fail. Leading
  // zeros, "+", spaces and values beyond int range fail the round trip too.
  if (QString::number(ok ? n : -1) != clip) return false;
  return !clip.startsWith(u'-') || MinusAllowed(text, caret);
}

QString CompletionRest(QStringView text, const QStringList& entries) {
  // With neither separator found both indexes are -1, so the whole text is the prefix. Example:
  // "x; Bo" with entry "Bob" gives "b".
  const qsizetype cut = std::max(text.lastIndexOf(u';'), text.lastIndexOf(u','));
  QStringView prefix = text.sliced(cut + 1);
  while (!prefix.isEmpty() && prefix.front().isSpace()) prefix = prefix.sliced(1);
  if (prefix.isEmpty()) return {};
  for (const QString& entry : entries)
    if (entry.startsWith(prefix, Qt::CaseInsensitive)) return entry.sliced(prefix.size());
  return {};
}

}  // namespace quenby
