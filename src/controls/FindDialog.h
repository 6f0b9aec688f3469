#pragma once
// The find dialog every searchable control shares (language section
// "EditDlg"), bound to the search options, and the "not found" message.

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace quenby {

class TDialog;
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

// The dialog as ShowFindDialog builds it, before OK and Cancel: the text
// ("FindText"), the two check boxes ("WholeWord", "MatchCase") and the
// direction ("Direction": 0 up, 1 down), written on OK.
std::unique_ptr<TDialog> MakeFindDialog(QWidget* parent, std::u16string& text,
                                        TFindOptions& options, std::uint8_t& down);

// A beep, then the information box naming the text.
void ShowNotFound(const QString& text);

}  // namespace quenby
