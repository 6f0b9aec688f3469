#pragma once
// The advertisement filter's dialogs: its settings (the two switches and
// the similarity level, stored on OK only) and adding a phrase to the
// advertisement dictionary.

#include <QString>
#include <memory>
#include <string>

class QWidget;

namespace quenby {

class TDialog;
class TOptions;

// The settings; its "AddAtc" button opens the add dialog with selected as
// ShowAddAtcDialog does. True on OK.
bool ShowAtcOptionsDialog(QWidget* parent, TOptions& options, const QString& selected = {});
// Proposes the first line of selected (the message body's selection), else
// of the clipboard's text; on OK adds the phrase with AddAtcEntry, showing a
// failure to write the file.
void ShowAddAtcDialog(QWidget* parent, TOptions& options, const QString& selected = {});

// The dialogs as built, for the functions above and the tests.
std::unique_ptr<TDialog> MakeAtcOptionsDialog(QWidget* parent, TOptions& options,
                                              const QString& selected);
std::unique_ptr<TDialog> MakeAddAtcDialog(QWidget* parent, TOptions& options,
                                          std::u16string& phrase);

}  // namespace quenby
