/*
 * Builds the two speech dialogs over a TSpeechOptions. ShowEngineDialog lays out an engine combo
 * box, three track bars, a test phrase edit and a Test button. Each bar writes its value to the
 * engine through a member-function setter as soon as it moves. Changing the combo sets the engine
 * name and then refreshes the bars through ShowEngineValues, which blocks their signals so the
 * refresh writes nothing back. ShowFieldsToSpeechDialog binds radios and checks to option
 * properties by name and lays them out in two columns.
 */
#include "app/SpeechDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "controls/Dialog.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "speech/SpeechOptions.h"

namespace quenby {

namespace {

// Copies UTF-16 code units one for one, with no re-encoding.
QString Q(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// QString stores UTF-16, so its code units become char16_t as they are; size() counts code units,
// not characters.
std::u16string U(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

struct TEngineBars {
  TVarTrackBar* Speed;
  TVarTrackBar* Pitch;
  TVarTrackBar* Volume;
};

// Enables each bar the family can set and shows its range and the value in
// force. The engine's values are read first and the bars' signals blocked,
// so configuring a range never writes a value back to the engine.
void ShowEngineValues(TSpeechOptions& options, const TEngineBars& bars) {
  // With no engine family the bars keep whatever state they had.
  if (options.Family() == efNone) return;
  const std::pair<TVarTrackBar*, TSpeechParam> rows[] = {{bars.Speed, TSpeechParam::Speed},
                                                         {bars.Pitch, TSpeechParam::Pitch},
                                                         {bars.Volume, TSpeechParam::Volume}};
  const std::int32_t values[] = {options.Speed(), options.Pitch(), options.Volume()};
  for (std::size_t i = 0; i < 3; ++i) {
    const TSpeechRange range = options.Range(rows[i].second);
    // The blocker lasts for one pass of the loop, so it covers both setEnabled and the range
    // change on this bar only.
    const QSignalBlocker block(rows[i].first);
    rows[i].first->setEnabled(range.Settable);
    // A bar the family cannot set is disabled and keeps its old range and value.
    if (range.Settable) rows[i].first->SetTrackRange(values[i], range.Min, range.Max);
  }
}

}  // namespace

void ShowEngineDialog(TSpeechOptions& options, QWidget* owner) {
  using namespace lang::synth_dlg;
  auto dlg = std::make_unique<TDialog>(Q(LangText(Title)), kSection, owner);
  const QString engines = Q(LangText(Engines));
  const QString speed = Q(LangText(Speed)), pitch = Q(LangText(Pitch));
  const QString volume = Q(LangText(Volume));
  // One width for every caption, so the combo and the three bars line up.
  const int labelWidth = dlg->MaxTextWidth({engines, speed, pitch, volume});

  auto* combo = dlg->AddControl<QComboBox>();
  combo->setObjectName(QStringLiteral("EnginesCombo"));
  combo->setEditable(false);
  dlg->AddLabelLeft(combo, engines, labelWidth);
  std::vector<std::u16string> names;
  options.ListEngines(&names);
  for (const std::u16string& name : names) combo->addItem(Q(name));

  TEngineBars bars{};
  TVarTrackBar** places[] = {&bars.Speed, &bars.Pitch, &bars.Volume};
  const QString captions[] = {speed, pitch, volume};
  const char* objectNames[] = {"SpeedBar", "PitchBar", "VolumeBar"};
  // The setters are called through options, so the three arrays pair up by index: 0 is speed, 1 is
  // pitch and 2 is volume.
  void (TMultiSapiEngines::*setters[])(std::int32_t) = {
      &TMultiSapiEngines::SetSpeed, &TMultiSapiEngines::SetPitch, &TMultiSapiEngines::SetVolume};
  for (std::size_t i = 0; i < 3; ++i) {
    TVarTrackBar* bar = dlg->AddTrackBar();
    bar->setObjectName(QString::fromLatin1(objectNames[i]));
    bar->setOrientation(Qt::Horizontal);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    dlg->AddLabelLeft(bar, captions[i], labelWidth);
    // Unbound: a value applies the moment it changes, OK or Cancel alike.
    QObject::connect(bar, &QSlider::valueChanged,
                     [&options, setter = setters[i]](int value) { (options.*setter)(value); });
    *places[i] = bar;
  }

  // The Test button sits to the right of the phrase edit, not below it, so the cursor is set from
  // this saved top instead of following the button.
  const int phraseTop = dlg->CursorY();
  TVarEdit* phrase = dlg->AddEdit(options.TestPhrase, {});
  phrase->setObjectName(QStringLiteral("PhraseEdit"));
  dlg->AddLabelLeft(phrase, Q(LangText(Phrase)));
  QPushButton* test = dlg->AddButton(Q(LangText(Test)));
  test->setObjectName(QStringLiteral("TestButton"));
  dlg->AlignButtonRight(test, phrase);
  dlg->SetCursorY(phraseTop + dlg->Metrics().R + dlg->Metrics().H);
  QObject::connect(test, &QPushButton::clicked,
                   [&options, phrase] { options.Speak(U(phrase->text())); });

  const auto engineChanged = [&options, combo, bars] {
    // The index is -1 only when no engine is listed; then there is nothing to select.
    if (combo->currentIndex() < 0) return;
    options.SetEngineName(U(combo->currentText()));
    ShowEngineValues(options, bars);
  };
  // A name no longer installed selects the first engine.
  const int current = combo->findText(Q(options.EngineName()));
  // Example: with three engines and a saved name that none of them has, findText gives -1 and the
  // first engine is chosen. With no engines the index is -1 and engineChanged returns at once.
  combo->setCurrentIndex(current >= 0 ? current : (combo->count() > 0 ? 0 : -1));
  // Called by hand because the combo is connected only afterwards; this loads the chosen engine
  // and fills the bars once.
  engineChanged();
  // Connected after the first selection so that selection does not apply the engine a second time.
  QObject::connect(combo, &QComboBox::currentIndexChanged, engineChanged);
  TDialog::Execute(std::move(dlg));
}

void ShowFieldsToSpeechDialog(TSpeechOptions& options, QWidget* owner) {
  using namespace lang::fields_to_speech;
  auto dlg = std::make_unique<TDialog>(Q(LangText(Title)), kSection, owner);
  QLabel* fromLabel = dlg->AddLabel(Q(LangText(FromAddr)));
  TVarRadio* from = dlg->AddRadio(options, "FromAddr", 0);
  QLabel* subjLabel = dlg->AddLabel(Q(LangText(Subj)));
  TVarRadio* subj = dlg->AddRadio(options, "Subj", 3);
  QLabel* toLabel = dlg->AddLabel(Q(LangText(ToAddr)));
  TVarRadio* to = dlg->AddRadio(options, "ToAddr", 0);
  TVarCheck* date = dlg->AddCheck(options, "Date");
  TVarCheck* number = dlg->AddCheck(options, "MesgNumber");
  // The sender and subject rows go in the left column; recipient, date and message number go in
  // the right.
  dlg->ArrangeTwoColumns({fromLabel, from, subjLabel, subj}, {toLabel, to, date, number});
  TDialog::Execute(std::move(dlg));
}

}  // namespace quenby
