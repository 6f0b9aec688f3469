#pragma once
// The wide text controls: TWideRichEdit, a rich text control (QTextEdit)
// with a wide text interface that reads every line break as CR LF, and
// TWideEdit, its single-line sibling (QLineEdit) for header fields and
// bound edits. Both answer the edit commands and show the data module's
// text context menu. The rules that need no widget are in WideEditText.h.

#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <iosfwd>
#include <string>
#include <string_view>

class QPrinter;

#include "controls/EditCommands.h"
#include "text/MarkedText.h"

namespace quenby {

class TSlicedFill;

// The lines of a text document, as logical lines (blocks; a wrapped line
// is one line). A text ending in a line break has no empty last line.
// Lines that do not exist read empty and change nothing.
class TWideRichEditStrings {
 public:
  explicit TWideRichEditStrings(QTextDocument& document) : Document_(document) {}

  int Count() const;
  QString Get(int i) const;
  // Replaces line i's characters, not its break.
  void Put(int i, const QString& text);
  // Before line i; after the last line only when it is not empty.
  void Insert(int i, const QString& text);
  void Add(const QString& text) { Insert(Count(), text); }
  void Delete(int i);
  void Clear();
  // The whole text, breaks as CR LF.
  QString Text() const;
  void SetText(const QString& text);

  // While a change of many lines runs, the control posts no caret updates.
  bool Updating() const { return Updating_ > 0; }
  void BeginUpdate() { ++Updating_; }
  void EndUpdate() { --Updating_; }

  // Plain text (the default): files are a wide string list. Rich: a file
  // in RTF is read formatted, and the text is saved in Qt's own rich
  // format, HTML, since nothing on the platform writes RTF and HTML keeps
  // what Qt shows; such a saved file loads back formatted.
  bool PlainText() const { return PlainText_; }
  void SetPlainText(bool plain) { PlainText_ = plain; }
  // Text by its byte-order mark (UTF-8, UTF-16 LE or BE); without one as
  // the wide INI files are read. Raises EStreamError naming the file; a
  // failed load changes nothing.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(std::istream& in);
  // Plain text goes out as UTF-8 with its byte-order mark, breaks as CR LF.
  // A file is replaced whole or not at all.
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(std::ostream& out) const;

 private:
  void LoadBytes(std::string_view bytes);
  std::string SavedBytes() const;

  QTextDocument& Document_;
  int Updating_ = 0;
  bool PlainText_ = true;
};

class TWideRichEdit : public QTextEdit, public IEditCommands, public IUndoCommands {
  Q_OBJECT

 public:
  explicit TWideRichEdit(QWidget* parent = nullptr);

  TWideRichEditStrings& WideLines() { return Lines_; }

  // The text, every break as CR LF; non-breaking spaces stay.
  QString GetWideText() const;
  // Rich text (beginning "{\rtf" or "{\urtf") replaces everything; other
  // text is set with its breaks as lines.
  virtual void SetWideText(const QString& text);
  // As SetWideText, replacing the selection, as an undoable edit.
  virtual void SetWideSelText(const QString& text);
  // Plain text with italic runs. A read-only edit shows the first slice at
  // once and takes the rest a slice per turn of the event loop (a long
  // text laid out at once freezes the window); what needs the whole text
  // here (the wide text, search, select all, printing) completes it first.
  void SetMarkedText(TMarkedText text);
  void CompleteText() const;
  // The selection, every break as CR LF.
  QString SelectedText() const;
  // The word at the caret (WideEditText.h).
  QString WordAtCaret() const;
  // Searches from the end of the selection (backward: from its start) with
  // SearchFlags; a hit is selected and shown.
  bool SearchText(const QString& text);
  virtual QTextDocument::FindFlags SearchFlags() const { return {}; }
  // Prints the document under a title line; the title also names the job.
  void Print(QPrinter& printer, const QString& title) const;

  bool CanCopy() override;
  void Copy() override { copy(); }
  bool CanCut() override;
  void Cut() override { cut(); }
  bool CanPaste() override;
  void Paste() override { paste(); }
  bool CanDelete() override;
  void Delete() override { textCursor().removeSelectedText(); }
  bool CanSelectAll() override;
  void SelectAll() override;
  bool CanUndo() override;
  void Undo() override { undo(); }
  bool CanRedo() override;
  void Redo() override { redo(); }

 protected:
  // Select all takes the whole text.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The clipboard gets the raw text: Qt's own turns non-breaking spaces
  // into spaces.
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void PostCaretUpdate();

  TWideRichEditStrings Lines_;
  TSlicedFill* Fill_;
};

class TWideEdit : public QLineEdit, public IEditCommands, public IUndoCommands {
  Q_OBJECT

 public:
  explicit TWideEdit(QWidget* parent = nullptr);

  QString GetWideText() const { return text(); }
  // Only the first line, up to a line break or NUL.
  void SetWideText(const QString& text);
  void SetWideSelText(const QString& text);

  bool CanCopy() override;
  void Copy() override { copy(); }
  bool CanCut() override;
  void Cut() override { cut(); }
  bool CanPaste() override;
  // The clipboard's first line inserted at the caret (the selection's
  // end), the selection kept; nothing when read-only.
  void Paste() override;
  bool CanDelete() override;
  void Delete() override { del(); }
  bool CanSelectAll() override;
  void SelectAll() override { selectAll(); }
  bool CanUndo() override;
  void Undo() override { undo(); }
  bool CanRedo() override;
  void Redo() override { redo(); }

 protected:
  // Qt's line edit takes the paste keys itself: they are answered here.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void PostCaretUpdate();
};

}  // namespace quenby
