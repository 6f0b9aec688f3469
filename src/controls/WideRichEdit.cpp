/*
 * Implements the rich and single-line wide controls on Qt's QTextEdit and QLineEdit.
 * TWideRichEditStrings edits the control's own document as numbered blocks through text cursors.
 * Text going in has every break turned to "\n", so each break becomes a block; text coming out has
 * block breaks turned to CR LF. Cursor and selection changes post a caret update to the window,
 * and the rich control's update counter silences this while a whole-text change runs; BeginUpdate
 * and EndUpdate pairs nest. Operations that need the whole text complete the sliced fill first.
 */
#include "controls/WideRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include "controls/GlobDataModule.h"
#include "controls/ItemsEvents.h"
#include "controls/RichTextDocument.h"
#include "controls/SlicedFill.h"
#include "controls/WideEditText.h"

namespace quenby {

namespace {

bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Empty clipboard text counts as no text, so Paste stays off for non-text data or an empty
  // string.
  return data && data->hasText() && !data->text().isEmpty();
}

// Posted to the window only while the control is its focused control in
// the active window: the window's caret panel reads that control's caret.
void PostCaretUpdateFrom(QWidget* control) {
  QWidget* window = control->window();
  if (control->hasFocus() && window->isActiveWindow() && window->focusWidget() == control)
    QCoreApplication::postEvent(window, new QEvent(EventType(WM_UPDATE_CARET)));
}

}  // namespace

// ---- TWideRichEditStrings ----

int TWideRichEditStrings::Count() const {
  const int blocks = Document_.blockCount();
  // A block's length counts its separator, so a last block of length 1 is an empty line that is
  // not counted. "a\nb\n" has three blocks and two lines; an empty document has none.
  return Document_.lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString TWideRichEditStrings::Get(int i) const {
  if (i < 0 || i >= Count()) return {};
  return Document_.findBlockByNumber(i).text();
}

void TWideRichEditStrings::Put(int i, const QString& text) {
  if (i < 0 || i >= Count()) return;
  const QTextBlock block = Document_.findBlockByNumber(i);
  QTextCursor cursor(block);
  // The selection ends just before the block's separator, so the break stays. A text with breaks
  // in it splits the line into several.
  cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  cursor.insertText(NormalizeBreaks(text, u"\n"));
}

void TWideRichEditStrings::Insert(int i, const QString& text) {
  // This uses the block count, not Count(), so an empty last block is a line to insert before:
  // adding "b" to "a\n" goes in front of that empty block and gives "a\nb\n".
  const int lines = Document_.blockCount();
  // For i 0 there is no previous block; an invalid block counts as empty.
  const QTextBlock previous = Document_.findBlockByNumber(i - 1);
  const TLineInsert place =
      LineInsertPlace(lines, i, !previous.isValid() || previous.length() <= 1);
  const QString line = NormalizeBreaks(text, u"\n");
  if (place == TLineInsert::BeforeLine) {
    QTextCursor cursor(Document_.findBlockByNumber(i));
    cursor.insertText(line + u'\n');
  } else if (place == TLineInsert::AfterPrevious) {
    QTextCursor cursor(previous);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(u'\n' + line);
  }
}

void TWideRichEditStrings::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  const QTextBlock block = Document_.findBlockByNumber(i);
  QTextCursor cursor(block);
  // A line followed by another block is removed together with its own break, from its start to the
  // next block's start.
  if (block.next().isValid()) {
    cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
  } else {
    // The last line takes the break before it.
    cursor.setPosition(block.position() - (i > 0 ? 1 : 0));
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
}

void TWideRichEditStrings::Clear() {
  Document_.clear();
}

// Block breaks come back from the raw text as U+2029 and leave as CR LF.
QString TWideRichEditStrings::Text() const {
  // Raw: plain text would turn non-breaking spaces into spaces.
  return ToCrLf(Document_.toRawText());
}

void TWideRichEditStrings::SetText(const QString& text) {
  // The counter keeps the cursor moves made by setPlainText from posting caret updates.
  BeginUpdate();
  // Qt keeps U+2028 inside a line; every break becomes a line here.
  Document_.setPlainText(NormalizeBreaks(text, u"\n"));
  EndUpdate();
}

// ---- TWideRichEdit ----

TWideRichEdit::TWideRichEdit(QWidget* parent)
    : QTextEdit(parent), Lines_(*document()), Fill_(new TSlicedFill(*this)) {
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  // Pasted text is text: a rich clipboard would bring its markup along.
  setAcceptRichText(false);
  // Both signals go to one slot, which posts only when the strings report no update running.
  connect(this, &QTextEdit::cursorPositionChanged, this, &TWideRichEdit::PostCaretUpdate);
  connect(this, &QTextEdit::selectionChanged, this, &TWideRichEdit::PostCaretUpdate);
}

void TWideRichEdit::PostCaretUpdate() {
  if (!Lines_.Updating()) PostCaretUpdateFrom(this);
}

QString TWideRichEdit::GetWideText() const {
  CompleteText();
  return Lines_.Text();
}

void TWideRichEdit::SetWideText(const QString& text) {
  // The counter is held around the cursor move too, so moving to the start posts no caret update
  // of its own. The nested SetText adds a level of its own.
  Lines_.BeginUpdate();
  if (IsRichText(text))
    SetRichText(*document(), text);
  else
    Lines_.SetText(text);
  // A new text is read from its top, as Qt's own setters leave it.
  moveCursor(QTextCursor::Start);
  Lines_.EndUpdate();
}

void TWideRichEdit::SetWideSelText(const QString& text) {
  // textCursor() returns a copy, but it edits the same document at the selection, so the insertion
  // replaces the selected text.
  QTextCursor cursor = textCursor();
  if (IsRichText(text))
    InsertRichText(cursor, text);
  else
    cursor.insertText(NormalizeBreaks(text, u"\n"));
}

void TWideRichEdit::SetMarkedText(TMarkedText text) {
  Lines_.BeginUpdate();
  Fill_->Start(std::move(text));
  moveCursor(QTextCursor::Start);
  Lines_.EndUpdate();
}

void TWideRichEdit::CompleteText() const {
  Fill_->Complete();
}

void TWideRichEdit::SelectAll() {
  CompleteText();
  selectAll();
}

void TWideRichEdit::keyPressEvent(QKeyEvent* event) {
  // Completing before Qt's own select all lets the selection reach text not yet filled in.
  if (event->matches(QKeySequence::SelectAll)) CompleteText();
  QTextEdit::keyPressEvent(event);
}

QString TWideRichEdit::SelectedText() const {
  // Qt returns block breaks inside a selection as U+2029; ToCrLf turns them into CR LF.
  return ToCrLf(textCursor().selectedText());
}

QString TWideRichEdit::WordAtCaret() const {
  const QTextCursor cursor = textCursor();
  // positionInBlock counts UTF-16 units from the block start, matching WordAt's column.
  return WordAt(cursor.block().text(), cursor.positionInBlock());
}

bool TWideRichEdit::SearchText(const QString& text) {
  CompleteText();
  const QTextDocument::FindFlags flags = SearchFlags();
  QTextCursor from = textCursor();
  // Starting past the current selection keeps the hit already selected from being found again.
  // With no selection, both ends are the caret.
  from.setPosition(flags & QTextDocument::FindBackward ? from.selectionStart()
                                                       : from.selectionEnd());
  const QTextCursor found = document()->find(text, from, flags);
  // A null cursor means no hit; the caret and selection stay as they were.
  if (found.isNull()) return false;
  setTextCursor(found);
  ensureCursorVisible();
  return true;
}

namespace {

TEditAnswers AnswersOf(const QTextEdit& edit) {
  const QTextDocument& document = *edit.document();
  // canPaste reports whether the edit takes the clipboard's data; ClipboardHasText adds that its
  // text is not empty.
  return EditAnswers({.HasSelection = edit.textCursor().hasSelection(),
                      .ReadOnly = edit.isReadOnly(),
                      .HasText = !document.isEmpty(),
                      .ClipboardHasText = edit.canPaste() && ClipboardHasText(),
                      .UndoAvailable = document.isUndoAvailable(),
                      .RedoAvailable = document.isRedoAvailable()});
}

TEditAnswers AnswersOf(const QLineEdit& edit) {
  // QLineEdit has no canPaste, so only the clipboard's own text is checked.
  return EditAnswers({.HasSelection = edit.hasSelectedText(),
                      .ReadOnly = edit.isReadOnly(),
                      .HasText = !edit.text().isEmpty(),
                      .ClipboardHasText = ClipboardHasText(),
                      .UndoAvailable = edit.isUndoAvailable(),
                      .RedoAvailable = edit.isRedoAvailable()});
}

}  // namespace

// Each answer builds the whole state afresh and returns one field of it.
bool TWideRichEdit::CanCopy() {
  return AnswersOf(*this).Copy;
}
bool TWideRichEdit::CanCut() {
  return AnswersOf(*this).Cut;
}
bool TWideRichEdit::CanPaste() {
  return AnswersOf(*this).Paste;
}
bool TWideRichEdit::CanDelete() {
  return AnswersOf(*this).Delete;
}
bool TWideRichEdit::CanSelectAll() {
  return AnswersOf(*this).SelectAll;
}
bool TWideRichEdit::CanUndo() {
  return AnswersOf(*this).Undo;
}
bool TWideRichEdit::CanRedo() {
  return AnswersOf(*this).Redo;
}

void TWideRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's own menu shows only when PopupTextEditFor reports false.
  if (!PopupTextEditFor(this, event->globalPos())) QTextEdit::contextMenuEvent(event);
}

QMimeData* TWideRichEdit::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  // Block breaks come as U+2029 and go to the clipboard as LF.
  data->setText(NormalizeBreaks(textCursor().selectedText(), u"\n"));
  return data;
}

// ---- TWideEdit ----

TWideEdit::TWideEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::cursorPositionChanged, this, &TWideEdit::PostCaretUpdate);
  connect(this, &QLineEdit::selectionChanged, this, &TWideEdit::PostCaretUpdate);
}

void TWideEdit::PostCaretUpdate() {
  // Unlike the rich control, no update counter gates this post.
  PostCaretUpdateFrom(this);
}

void TWideEdit::SetWideText(const QString& text) {
  // setText replaces everything and clears the line edit's undo history, while insert below is an
  // undoable edit at the selection.
  setText(FirstLine(text).toString());
}

void TWideEdit::SetWideSelText(const QString& text) {
  insert(FirstLine(text).toString());
}

void TWideEdit::Paste() {
  if (isReadOnly()) return;
  const QString line = FirstLine(QApplication::clipboard()->text()).toString();
  // An empty first line, as when the clipboard starts with a break, inserts nothing.
  if (line.isEmpty()) return;
  // At the selection's end, the selection kept in the text.
  const int at = hasSelectedText() ? selectionEnd() : cursorPosition();
  // Deselecting first stops insert from replacing the selection. With "abcd", "bc" selected and
  // "XY\nZ" on the clipboard, the text becomes "abcXYd".
  deselect();
  setCursorPosition(at);
  insert(line);
}

bool TWideEdit::CanCopy() {
  return AnswersOf(*this).Copy;
}
bool TWideEdit::CanCut() {
  return AnswersOf(*this).Cut;
}
bool TWideEdit::CanPaste() {
  return AnswersOf(*this).Paste;
}
bool TWideEdit::CanDelete() {
  return AnswersOf(*this).Delete;
}
bool TWideEdit::CanSelectAll() {
  return AnswersOf(*this).SelectAll;
}
bool TWideEdit::CanUndo() {
  return AnswersOf(*this).Undo;
}
bool TWideEdit::CanRedo() {
  return AnswersOf(*this).Redo;
}

void TWideEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    Paste();
    // The event is accepted, so the paste keys go no further than this control.
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TWideEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!PopupTextEditFor(this, event->globalPos())) QLineEdit::contextMenuEvent(event);
}

}  // namespace quenby
