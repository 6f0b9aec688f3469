#pragma once
// The rules of the bound edits that need no widget: word movement with
// Ctrl+arrows, the integer edit's range, steps, minus sign and paste test,
// and the completing edit's proposal.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace quenby {

// Where Ctrl+Right and Ctrl+Left put the caret. Separators are those of
// IsWordDelimiter; texts of two characters or less keep the caret.
int NextWordStart(QStringView text, int caret);
int PreviousWordStart(QStringView text, int caret);

// An integer edit's range; Min == Max means none (only the 32-bit limits).
struct TIntRange {
  std::int32_t Min = 0;
  std::int32_t Max = 0;

  std::int32_t Clamp(std::int64_t n) const;
  // current + delta, computed in 64 bits and clamped.
  std::int32_t Step(std::int32_t current, std::int64_t delta) const {
    return Clamp(static_cast<std::int64_t>(current) + delta);
  }
  // Page Up and Page Down: max(10, Max div 10).
  std::int64_t PageStep() const;
  // The text as a number in range; Min when it is not a number.
  std::int32_t ValueOf(QStringView text) const;
  // A minus sign may start the text: negative values are in range, the
  // text has none yet and the caret is at its start.
  bool MinusAllowed(QStringView text, int caret) const;
  // Pasted text passes when its number written in decimal gives the same
  // text (a text that is no number counts as -1) and a minus sign in it
  // could have been typed there.
  bool PasteAccepted(QStringView clip, QStringView text, int caret) const;
};

// The completing edit's proposal for text: the part after the last ";" or
// "," (leading spaces skipped) is the prefix; the rest of the first entry
// that starts with it, ignoring case. Empty when nothing completes.
QString CompletionRest(QStringView text, const QStringList& entries);

}  // namespace quenby
