/*
 * Builds the About dialog from the language section copy_right: a bold title line with the
 * program's name, a title line with the version formatted into VersionLine, a gap, the text and an
 * OK button. ShowAboutBox shows it modally through TDialog::ShowModalAndFree, which takes the
 * dialog.
 */
#include "controls/AboutBox.h"

#include <QLabel>

#include "controls/Dialog.h"
#include "platform/Version.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"

namespace quenby {

namespace {

QString Q(const lang::TLangKey& key) {
  return QString::fromStdU16String(LangText(key));
}

}  // namespace

std::unique_ptr<TDialog> MakeAboutBox(QWidget* owner) {
  namespace key = lang::copy_right;
  auto dialog = std::make_unique<TDialog>(Q(key::Caption), key::kSection, owner);
  dialog->setObjectName(QStringLiteral("AboutBox"));
  QLabel* name = dialog->AddTitleLabel(QStringLiteral("Quenby Mailer"));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  dialog->AddTitleLabel(QString::fromStdU16String(
      FormatText(LangText(key::VersionLine), {TFormatArg(ProgramVersion())})));
  // Moves down one line height to leave an empty line between the title lines and the text.
  dialog->MoveCursorTo(dialog->CursorY() + dialog->Metrics().H);
  dialog->AddLabel(Q(key::Text));
  dialog->AddOkButton();
  return dialog;
}

void ShowAboutBox(QWidget* owner) {
  TDialog::ShowModalAndFree(MakeAboutBox(owner));
}

}  // namespace quenby
