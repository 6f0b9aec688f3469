#pragma once
// A wide rich edit that searches: the find dialog, search again, and the
// search flags of the options (direction, whole words, case). The edit
// actions reach it through IFindCommands.

#include "controls/WideRichEdit.h"

namespace quenby {

class TOptions;

class TFindRichEdit : public TWideRichEdit, public IFindCommands {
  Q_OBJECT

 public:
  // options: where the search flags live; null: the defaults.
  explicit TFindRichEdit(TOptions* options, QWidget* parent = nullptr);

  QTextDocument::FindFlags SearchFlags() const override;
  const QString& LastFind() const { return LastFind_; }
  // Remembers the text and searches it; a miss beeps and says so, and
  // keeps the selection.
  void FindString(const QString& text);

  bool CanSearch() override { return !document()->isEmpty(); }
  void Find() override;
  void FindNext() override;

 private:
  TOptions* Options_;
  QString LastFind_;
};

}  // namespace quenby
