#pragma once
// Rich text (RTF) shown in Qt's text documents, through the core reader
// (text/RtfReader.h): a text control given text that begins with "{\rtf" or
// "{\urtf" shows it formatted instead of as source.

#include <QStringView>

#include "text/StyledText.h"

class QTextCursor;
class QTextDocument;

namespace quenby {

// True when the text begins with "{\rtf" or "{\urtf", in any case.
bool IsRichText(QStringView text);

// Replaces the document's content with the formatted text; the document's
// undo history starts afresh, as after any other whole-text set.
void SetRichText(QTextDocument& document, QStringView rtf);
// The same for text the reader has read already (from bytes as stored).
void SetStyledText(QTextDocument& document, const TStyledText& text);

// Replaces the cursor's selection with the formatted text, as one undoable
// edit.
void InsertRichText(QTextCursor& cursor, QStringView rtf);

}  // namespace quenby
