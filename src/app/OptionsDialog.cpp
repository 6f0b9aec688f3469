/*
 * Builds the options dialog: a label, the editor radio, four checks bound by property name, and an
 * edit with a browse button for the language file. The language file name is edited as a UTF-16
 * copy, written back to the options only after OK, and then applied.
 */
#include "app/OptionsDialog.h"

#include "controls/Dialog.h"
#include "controls/MessageForm.h"
#include "settings/GlobStrings.h"
#include "settings/Options.h"
#include "settings/WideText.h"

namespace quenby {

bool EditOptions(TOptions& options) {
  auto dialog = std::make_unique<TDialog>(ToQString(LangText(lang::m_dialogs::OptionsTitle)),
                                          lang::m_dialogs::kSection);
  dialog->AddLabelById(lang::m_dialogs::EditorLabel.Number);
  dialog->AddRadio(options, "MessageEditorType", lang::m_dialogs::EditorInternal.Number);
  for (const char* property : {"DeleteDoubleReturn", "MarkQuote", "Profy", "AutoRus"})
    dialog->AddCheck(options, property);
  // A local copy bound to the edit; on Cancel the options keep their old name.
  std::u16string languageFile = Utf8ToUtf16(options.LanguageFile());
  TVarEdit* edit = dialog->AddEdit(languageFile, ToQString(LangText(lang::m_dialogs::LangFile)));
  edit->setToolTip(PropertyHint("LanguageFile"));
  dialog->AddBrowseButton(u"ini", edit);
  if (!TDialog::Execute(std::move(dialog))) return false;
  options.SetLanguageFile(Utf16ToUtf8(languageFile));
  // Runs after the new name is stored, so the name just chosen is the one loaded.
  options.ApplyLanguageFile();
  return true;
}

}  // namespace quenby
