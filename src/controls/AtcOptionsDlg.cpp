/*
 * Builds and shows the advertisement filter's settings dialog and the dialog that adds a phrase to
 * the advertisement dictionary. The settings dialog binds two checks and a track bar to options,
 * keeps a level label in step with the bar, and has buttons that open the add dialog or the
 * dictionary file in the user's own editor. ShowAddAtcDialog proposes a phrase from the selection
 * or clipboard and lets the user edit it. On OK it appends the phrase with AddAtcEntry, and
 * GuardedFileCall reports a failure to write the file.
 */
#include "controls/AtcOptionsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include "controls/Dialog.h"
#include "controls/FileError.h"
#include "controls/ShellOpen.h"
#include "settings/AtcDictionary.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/Options.h"

namespace quenby {

namespace key = lang::m_dialogs;

namespace {

// Multiplied by the dialog's average character width to size the add dialog.
constexpr int kPhraseWidth = 70;  // average characters

QString Text(const lang::TLangKey& k) {
  return QString::fromStdU16String(LangText(k));
}

QString LevelText(int level) {
  // The language's TrackLabel with the level formatted into it.
  return QString::fromStdU16String(FormatText(LangText(key::TrackLabel), {TFormatArg(level)}));
}

QPushButton* NewButton(TDialog& dialog, const lang::TLangKey& caption) {
  auto* button = new QPushButton(Text(caption), &dialog);
  // Not auto-default, so gaining focus never makes it the button that Return presses.
  button->setAutoDefault(false);
  // Caption width plus one average character on each side; height is one Metrics().R.
  button->resize(dialog.TextWidth(button->text()) + 2 * dialog.Metrics().W, dialog.Metrics().R);
  return button;
}

// The user's own editor; the file is only read again at the next start.
void EditDictionary(const TOptions& options) {
  ShellOpen(options.DictionaryFile());
}

}  // namespace

std::unique_ptr<TDialog> MakeAtcOptionsDialog(QWidget* parent, TOptions& options,
                                              const QString& selected) {
  auto dialog = std::make_unique<TDialog>(Text(key::AtcTitle), key::kSection, parent);
  dialog->setObjectName(QStringLiteral("AtcOptionsDlg"));
  dialog->AddCheck(options, "AdvertismentFilter");
  dialog->AddCheck(options, "GreetingFilter");
  // The bar starts at the lowest level the options take: a lower position
  // would be dropped on OK without a word.
  QLabel* label = dialog->AddLabel(LevelText(options.AdvertismentLevel()));
  TVarTrackBar* bar = dialog->AddTrackBarFor(options, "AdvertismentLevel");
  // Sets the position to the stored level and the range to the option's limits; the page step
  // becomes a tenth of the range.
  bar->SetTrackRange(options.AdvertismentLevel(), TOptions::kMinAdvertismentLevel,
                     TOptions::kMaxAdvertismentLevel);
  // The label is the connection's context, so the connection ends with the label.
  QObject::connect(bar, &QSlider::valueChanged, label,
                   [label](int level) { label->setText(LevelText(level)); });

  QPushButton* add = NewButton(*dialog, key::AddAtc);
  QPushButton* edit = NewButton(*dialog, key::EditAtc);
  dialog->ArrangeButtons({add, edit});
  // A raw pointer for the lambdas, since the unique_ptr itself is moved out on return.
  TDialog* shown = dialog.get();
  QObject::connect(add, &QPushButton::clicked, shown,
                   [shown, &options, selected] { ShowAddAtcDialog(shown, options, selected); });
  QObject::connect(edit, &QPushButton::clicked, shown, [&options] { EditDictionary(options); });
  return dialog;
}

std::unique_ptr<TDialog> MakeAddAtcDialog(QWidget* parent, TOptions& options,
                                          std::u16string& phrase) {
  auto dialog = std::make_unique<TDialog>(Text(key::AddTitle), key::kSection, parent);
  dialog->setObjectName(QStringLiteral("AddAtcDlg"));
  // Room for a whole advertising line.
  dialog->EnsureClientWidth(kPhraseWidth * dialog->Metrics().W);
  TVarEdit* field = dialog->AddEdit(phrase, Text(key::AddLabel));
  field->setObjectName(QStringLiteral("Phrase"));
  QPushButton* edit = NewButton(*dialog, key::EditAtc);
  dialog->AlignButtonRight(edit, field);
  QObject::connect(edit, &QPushButton::clicked, dialog.get(),
                   [&options] { EditDictionary(options); });
  return dialog;
}

bool ShowAtcOptionsDialog(QWidget* parent, TOptions& options, const QString& selected) {
  return TDialog::Execute(MakeAtcOptionsDialog(parent, options, selected));
}

void ShowAddAtcDialog(QWidget* parent, TOptions& options, const QString& selected) {
  // A text selection ends its paragraphs with U+2029.
  QString lines = selected;
  // Plain line breaks, so the proposal can split the selection into lines.
  lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  std::u16string phrase =
      AtcEntryProposal(lines.toStdU16String(), QApplication::clipboard()->text().toStdU16String());
  // Cancel adds nothing.
  if (!TDialog::Execute(MakeAddAtcDialog(parent, options, phrase))) return;
  // The dictionary file's name is passed so that a write failure is reported against it.
  GuardedFileCall(options.DictionaryFile(), [&] { AddAtcEntry(options, phrase); });
}

}  // namespace quenby
