// TWideRichEdit: printing.
#include "controls/WideRichEdit.h"

#include <QFont>
#include <QPrinter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <memory>

namespace quenby {

void TWideRichEdit::Print(QPrinter& printer, const QString& title) const {
  CompleteText();
  // A copy takes the title: the control's own text and undo stay as they are.
  const std::unique_ptr<QTextDocument> copy(document()->clone());
  if (!title.isEmpty()) {
    QTextCursor cursor(copy.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(title, bold);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  }
  printer.setDocName(title);
  copy->print(&printer);
}

}  // namespace quenby
