/*
 * Turns RTF text into QTextDocument content. The RTF is parsed into styled paragraphs of runs, and
 * each run is written with its bold, italic, underline and size. SetStyledText replaces a
 * document's content without leaving undo steps. InsertRichText replaces a cursor's selection as a
 * single undo step.
 */
#include "controls/RichTextDocument.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "text/RtfReader.h"

namespace quenby {

namespace {

std::u16string_view Wide(QStringView text) {
  return {text.utf16(), static_cast<std::size_t>(text.size())};
}

QTextCharFormat CharFormat(const TCharFormat& from) {
  QTextCharFormat format;
  format.setFontWeight(from.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(from.Italic);
  format.setFontUnderline(from.Underline);
  // Without a size of its own the text keeps the control's font size.
  if (from.HalfPoints > 0) format.setFontPointSize(from.HalfPoints / 2.0);
  return format;
}

void Insert(QTextCursor& cursor, const TStyledText& text) {
  for (std::size_t i = 0; i < text.Paragraphs.size(); ++i) {
    // A block is started only between paragraphs, so the first paragraph fills the cursor's
    // current block. Three paragraphs give two new blocks.
    if (i > 0) cursor.insertBlock();
    for (const TTextRun& run : text.Paragraphs[i].Runs)
      cursor.insertText(QString::fromStdU16String(run.Text), CharFormat(run.Format));
  }
}

}  // namespace

bool IsRichText(QStringView text) {
  return IsRtfText(Wide(text));
}

void SetRichText(QTextDocument& document, QStringView rtf) {
  SetStyledText(document, ReadRtf(Wide(rtf)));
}

void SetStyledText(QTextDocument& document, const TStyledText& text) {
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);  // clears the history, and costs nothing while filling
  document.clear();
  QTextCursor cursor(&document);
  Insert(cursor, text);
  // The caller's undo setting is restored, now with an empty history.
  document.setUndoRedoEnabled(undo);
}

void InsertRichText(QTextCursor& cursor, QStringView rtf) {
  const TStyledText text = ReadRtf(Wide(rtf));
  // The edit block makes removing the selection and inserting the text undo as one step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  Insert(cursor, text);
  cursor.endEditBlock();
}

}  // namespace quenby
