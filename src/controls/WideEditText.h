#pragma once
// The rules of the wide text controls that need no widget: line breaks in
// and out, the single-line edit's first line, the word at the caret, the
// edit commands' answers and where an inserted line goes.

#include <QString>
#include <QStringView>

namespace quenby {

// Every CR LF, CR, LF, U+2028 (line separator) and U+2029 (paragraph
// separator, Qt's block break) becomes one breakText.
QString NormalizeBreaks(QStringView text, QStringView breakText);
// Text read from a control: every break as CR LF.
inline QString ToCrLf(QStringView text) {
  return NormalizeBreaks(text, u"\r\n");
}

// The text before the first line break or NUL.
QStringView FirstLine(QStringView text);

// Code points 0-32, 127 and the ASCII punctuation 33-47, 58-64, 91-96 and
// 123-126 (the underscore too); letters, digits and everything above 127
// belong to words.
bool IsWordDelimiter(char16_t c);
// The word of line at column (in UTF-16 units): empty at or past the end;
// a delimiter alone; else the run of non-delimiters around column.
QString WordAt(QStringView line, int column);

// What a text control answers to the edit commands.
struct TEditState {
  bool HasSelection = false;
  bool ReadOnly = false;
  bool HasText = false;
  bool ClipboardHasText = false;
  bool UndoAvailable = false;
  bool RedoAvailable = false;
};
struct TEditAnswers {
  bool Copy, Cut, Paste, Delete, SelectAll, Undo, Redo;
};
TEditAnswers EditAnswers(const TEditState& s);

// Where inserting line i goes in a text of lineCount lines (a text ending
// in a break has an empty last line): at the start of line i, with a
// break after the text; else at the end of line i - 1, with a break
// before it, unless that line is missing or empty; else nowhere.
enum class TLineInsert { Nowhere, BeforeLine, AfterPrevious };
TLineInsert LineInsertPlace(int lineCount, int i, bool previousLineEmpty);

}  // namespace quenby
