/*
 * Builds, shows and reads back the find dialog shared by searchable controls, and moves the three
 * search options between a TFindOptions and the program's TOptions. ShowFindDialog builds its
 * dialog with MakeFindDialog over local copies and writes them back to the caller only on a
 * confirmed, non-empty search, so a cancelled dialog changes nothing. ShowNotFound reports a miss.
 */
#include "controls/FindDialog.h"

#include <QApplication>

#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"

namespace quenby {

TFindOptions FindOptionsOf(const TOptions* options) {
  // Without options the struct's own defaults apply: no whole word, no case, searching down.
  if (!options) return {};
  return {options->WholeWord, options->MatchCase, options->FindDown};
}

void StoreFindOptions(TOptions* options, const TFindOptions& find) {
  // A null target is ignored, so the chosen options are not kept anywhere.
  if (!options) return;
  options->WholeWord = find.WholeWord;
  options->MatchCase = find.MatchCase;
  options->FindDown = find.FindDown;
}

bool ShowFindDialog(QWidget* parent, QString& text, TFindOptions& options) {
  std::u16string findText = text.toStdU16String();
  // The dialog edits copies; text and options stay untouched unless OK is pressed with a text.
  TFindOptions chosen = options;
  // The radio pair holds 0 for up and 1 for down. FindDown true gives 1; choosing Up makes it 0,
  // and FindDown is written back false.
  std::uint8_t down = options.FindDown ? 1 : 0;
  if (!TDialog::Execute(MakeFindDialog(parent, findText, chosen, down)) || findText.empty())
    return false;
  text = QString::fromStdU16String(findText);
  options = chosen;
  options.FindDown = down == 1;
  return true;
}

// Every control binds to the caller's variables by reference, so they must outlive the dialog;
// ShowFindDialog's locals live through Execute.
std::unique_ptr<TDialog> MakeFindDialog(QWidget* parent, std::u16string& text,
                                        TFindOptions& options, std::uint8_t& down) {
  namespace key = lang::edit_dlg;
  auto dialog = std::make_unique<TDialog>(key::Title.Number, key::kSection, parent);
  dialog->setObjectName(QStringLiteral("EditDlg"));
  dialog->AddEditById(text, key::FindText.Number)->setObjectName(QStringLiteral("FindText"));
  dialog->AddLabel(QString::fromStdU16String(LangText(lang::common::Options)));
  dialog->AddCheckVar(options.WholeWord, key::WholeWord.Number)
      ->setObjectName(QStringLiteral("WholeWord"));
  dialog->AddCheckVar(options.MatchCase, key::MatchCase.Number)
      ->setObjectName(QStringLiteral("MatchCase"));
  dialog->AddRadioPair(down, key::Up.Number, key::Direction.Number, key::Down.Number)
      ->setObjectName(QStringLiteral("Direction"));
  return dialog;
}

void ShowNotFound(const QString& text) {
  QApplication::beep();
  // The searched text is the only argument inserted into the language's "not found" text.
  ShowInfo(ToQString(FormatText(LangText(lang::edit_dlg::NotFound), {text.toStdU16String()})));
}

}  // namespace quenby
