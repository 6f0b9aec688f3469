/*
 * A rich edit that searches with the find dialog and the shared search options. Find asks for a
 * text and stores the chosen options, FindNext repeats LastFind_, and both search through
 * FindString.
 */
#include "controls/FindRichEdit.h"

#include "controls/FindDialog.h"

namespace quenby {

TFindRichEdit::TFindRichEdit(TOptions* options, QWidget* parent)
    : TWideRichEdit(parent), Options_(options) {}

// Options_ are read on each call, so options stored by any control apply here at once. With null
// options the result has no flags: forward, any case, any substring.
QTextDocument::FindFlags TFindRichEdit::SearchFlags() const {
  const TFindOptions find = FindOptionsOf(Options_);
  QTextDocument::FindFlags flags;
  if (!find.FindDown) flags |= QTextDocument::FindBackward;
  if (find.WholeWord) flags |= QTextDocument::FindWholeWords;
  if (find.MatchCase) flags |= QTextDocument::FindCaseSensitively;
  return flags;
}

void TFindRichEdit::FindString(const QString& text) {
  // Kept before the search, so FindNext repeats even a text that was not found.
  LastFind_ = text;
  if (!SearchText(text)) ShowNotFound(text);
}

void TFindRichEdit::Find() {
  // The word at the caret is proposed. A cancelled dialog changes neither the options nor
  // LastFind_.
  QString text = WordAtCaret();
  TFindOptions find = FindOptionsOf(Options_);
  if (!ShowFindDialog(this, text, find)) return;
  // Stored before searching, so SearchFlags reads the new options for this search.
  StoreFindOptions(Options_, find);
  FindString(text);
}

void TFindRichEdit::FindNext() {
  if (LastFind_.isEmpty())
    Find();
  else
    FindString(LastFind_);
}

}  // namespace quenby
