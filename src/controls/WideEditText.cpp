/*
 * Pure text rules shared by the wide controls: break normalization, the first-line cut, the word
 * lookup, the edit-command answers and line-insert placement. Each is a free function of its
 * inputs, with no widget and no state.
 */
#include "controls/WideEditText.h"

namespace quenby {

QString NormalizeBreaks(QStringView text, QStringView breakText) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r') {
      // A CR directly followed by LF is stepped over as one break: "a\r\nb\rc" with "\n" gives
      // "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += breakText;
    } else if (c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      out += breakText;
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QStringView FirstLine(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // Returns a view into text without copying it; a leading break gives an empty view.
    if (c == u'\r' || c == u'\n' || c == 0 || c == u'\u2028' || c == u'\u2029')
      return text.first(i);
  }
  return text;
}

bool IsWordDelimiter(char16_t c) {
  return c <= 32 || c == 127 || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ||
         (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

QString WordAt(QStringView line, int column) {
  if (column < 0 || column >= line.size()) return {};
  if (IsWordDelimiter(line[column].unicode())) return line.sliced(column, 1).toString();
  // With "foo bar" and column 5, first walks back to 4 and last walks forward to 6, giving "bar".
  qsizetype first = column, last = column;
  while (first > 0 && !IsWordDelimiter(line[first - 1].unicode())) --first;
  while (last + 1 < line.size() && !IsWordDelimiter(line[last + 1].unicode())) ++last;
  return line.sliced(first, last - first + 1).toString();
}

TEditAnswers EditAnswers(const TEditState& s) {
  const bool writable = !s.ReadOnly;
  return {.Copy = s.HasSelection,
          .Cut = s.HasSelection && writable,
          .Paste = s.ClipboardHasText && writable,
          .Delete = s.HasSelection && writable,
          .SelectAll = s.HasText,
          .Undo = s.UndoAvailable && writable,
          .Redo = s.RedoAvailable};
}

TLineInsert LineInsertPlace(int lineCount, int i, bool previousLineEmpty) {
  if (i < 0) return TLineInsert::Nowhere;
  if (i < lineCount) return TLineInsert::BeforeLine;
  if (i - 1 >= lineCount || previousLineEmpty) return TLineInsert::Nowhere;
  return TLineInsert::AfterPrevious;
}

}  // namespace quenby
