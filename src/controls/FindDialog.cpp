#include "controls/FindDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/MessageForm.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"

namespace quenby {

namespace {

TFindDialogAnswerer& Answerer() {
  static TFindDialogAnswerer answerer;
  return answerer;
}

QString Text(const lang::TLangKey& key) {
  return ToQString(LangText(key));
}

}  // namespace

TFindOptions FindOptionsOf(const TOptions* options) {
  if (!options) return {};
  return {options->WholeWord, options->MatchCase, options->FindDown};
}

void StoreFindOptions(TOptions* options, const TFindOptions& find) {
  if (!options) return;
  options->WholeWord = find.WholeWord;
  options->MatchCase = find.MatchCase;
  options->FindDown = find.FindDown;
}

bool ShowFindDialog(QWidget* parent, QString& text, TFindOptions& options) {
  if (Answerer()) return Answerer()(text, options) && !text.isEmpty();
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("EditDlg"));
  dialog.setWindowTitle(Text(lang::edit_dlg::Title));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Text(lang::edit_dlg::FindText), &dialog));
  auto* findText = new QLineEdit(text, &dialog);
  findText->setObjectName(QStringLiteral("FindText"));
  findText->selectAll();
  layout->addWidget(findText);
  layout->addWidget(new QLabel(ToQString(CommonText(u"Options")), &dialog));
  auto* wholeWord = new QCheckBox(Text(lang::edit_dlg::WholeWord), &dialog);
  wholeWord->setChecked(options.WholeWord);
  layout->addWidget(wholeWord);
  auto* matchCase = new QCheckBox(Text(lang::edit_dlg::MatchCase), &dialog);
  matchCase->setChecked(options.MatchCase);
  layout->addWidget(matchCase);
  auto* direction = new QGroupBox(Text(lang::edit_dlg::Direction), &dialog);
  auto* directionLayout = new QHBoxLayout(direction);
  auto* up = new QRadioButton(Text(lang::edit_dlg::Up), direction);
  auto* down = new QRadioButton(Text(lang::edit_dlg::Down), direction);
  (options.FindDown ? down : up)->setChecked(true);
  directionLayout->addWidget(up);
  directionLayout->addWidget(down);
  layout->addWidget(direction);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(ToQString(OkText()), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(ToQString(CancelText()), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  findText->setFocus();
  if (dialog.exec() != QDialog::Accepted || findText->text().isEmpty()) return false;
  text = findText->text();
  options = {wholeWord->isChecked(), matchCase->isChecked(), down->isChecked()};
  return true;
}

void SetFindDialogAnswerer(TFindDialogAnswerer answerer) {
  Answerer() = std::move(answerer);
}

void ShowNotFound(const QString& text) {
  QApplication::beep();
  ShowInfo(ToQString(FormatText(LangText(lang::edit_dlg::NotFound), {text.toStdU16String()})));
}

}  // namespace quenby
