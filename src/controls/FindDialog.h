#pragma once
// The find dialog every searchable control shares, bound to the search
// options, and the "not found" message. A plain dialog for now: the
// dialog builder's version will replace it behind the same calls.

#include <QString>
#include <functional>

class QWidget;

namespace quenby {

class TOptions;

struct TFindOptions {
  bool WholeWord = false;
  bool MatchCase = false;
  bool FindDown = true;
};

// The program's options when given, else the defaults.
TFindOptions FindOptionsOf(const TOptions* options);
void StoreFindOptions(TOptions* options, const TFindOptions& find);

// Shows the dialog with text proposed; true when confirmed with a
// non-empty text, which is left in text, with the options as set.
bool ShowFindDialog(QWidget* parent, QString& text, TFindOptions& options);

// Answers the dialog instead of a person (tests); empty restores it.
using TFindDialogAnswerer = std::function<bool(QString& text, TFindOptions& options)>;
void SetFindDialogAnswerer(TFindDialogAnswerer answerer);

// A beep, then the information box naming the text.
void ShowNotFound(const QString& text);

}  // namespace quenby
