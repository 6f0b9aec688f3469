#include "app/ExplorerSpeech.h"

#include <QAction>
#include <QWidget>

#include "app/QtSpeechDispatcher.h"
#include "app/SpeechDialogs.h"
#include "controls/MessageForm.h"
#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/WideText.h"
#include "speech/MesgFieldTexts.h"

namespace quenby {

namespace {

QString Q(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TExplorerSpeech::TExplorerSpeech(QWidget& window, TMesgListView& list, TSpeechOptions* options)
    : Window_(window), List_(list), Options_(options) {
  const std::pair<const char*, void (TExplorerSpeech::*)()> handlers[] = {
      {"ASpeechEngines", &TExplorerSpeech::ShowEngines},
      {"AFieldsToSpeech", &TExplorerSpeech::ShowFields},
      {"AStartSpeak", &TExplorerSpeech::Start}};
  for (const auto& [name, handler] : handlers)
    if (QAction* action = Action(name))
      QObject::connect(action, &QAction::triggered, &Window_, [this, h = handler] {
        (this->*h)();
        UpdateActions();
      });
  if (!Options_) return;
  Dispatcher_ = std::make_unique<TQtSpeechDispatcher>();
  Reader_ = std::make_unique<TMesgReader>(*Options_, *this, *this, *Dispatcher_,
                                          TReaderTexts::FromLanguage());
  Reader_->OnStateChanged = [this] { UpdateActions(); };
  Reader_->OnError = [](const std::string& error) {
    ShowError(Q(FormatText(LangText(lang::synth_dlg::Failed), {error})));
  };
  const std::pair<const char*, void (TMesgReader::*)()> passes[] = {
      {"AStopSpeak", &TMesgReader::Stop},
      {"APauseSpeak", &TMesgReader::Pause},
      {"AResumeSpeak", &TMesgReader::Resume}};
  for (const auto& [name, pass] : passes)
    if (QAction* action = Action(name))
      QObject::connect(action, &QAction::triggered, &Window_, [this, p = pass] {
        ((*Reader_).*p)();
        UpdateActions();
      });
}

// A window closed while reading stops first, its own speech only.
TExplorerSpeech::~TExplorerSpeech() {
  Reader_.reset();
}

QAction* TExplorerSpeech::Action(const char* name) const {
  return Window_.findChild<QAction*>(QString::fromLatin1(name));
}

void TExplorerSpeech::UpdateActions() {
  TSpeakActionState state;
  if (Options_) state = SpeakActionState(Reader_->SpeakMode(), *Options_, Count());
  const std::pair<const char*, bool> rows[] = {
      {"ASpeechEngines", state.Engines}, {"AFieldsToSpeech", state.Fields},
      {"AStartSpeak", state.Start},      {"AStopSpeak", state.Stop},
      {"APauseSpeak", state.Pause},      {"AResumeSpeak", state.Resume}};
  for (const auto& [name, on] : rows)
    if (QAction* action = Action(name)) action->setEnabled(on);
}

void TExplorerSpeech::ShowEngines() {
  if (Options_->Probed() && !Options_->Available(efSapi4) && !Options_->Available(efSapi5)) {
    std::u16string reasons;
    for (TEngineFamily family : {efSapi4, efSapi5}) {
      if (!reasons.empty()) reasons += u"; ";
      reasons += Utf8ToUtf16(Options_->ProbeError(family));
    }
    ShowError(Q(FormatText(LangText(lang::synth_dlg::NoEngine), {reasons})));
    return;
  }
  ShowEngineDialog(*Options_, &Window_);
}

void TExplorerSpeech::ShowFields() {
  ShowFieldsToSpeechDialog(*Options_, &Window_);
}

void TExplorerSpeech::Start() {
  Reader_->Start();
}

std::int64_t TExplorerSpeech::Count() const {
  return List_.Count();
}

std::int64_t TExplorerSpeech::SelectedIndex() const {
  return List_.ItemIndex();
}

void TExplorerSpeech::Select(std::int64_t index) {
  List_.clearSelection();
  List_.SetItemIndex(static_cast<std::int32_t>(index));
  TMimeMessage message;
  if (const TItemRef<TVirtItem> item = List_.ItemAtRow(static_cast<std::int32_t>(index))) {
    TReadLock read(List_.Items().Lock());
    static_cast<TMesgItem*>(item.get())->LoadMessage(message, false);
  }
  Message_ = std::move(message);
}

std::u16string TExplorerSpeech::FieldText(TPaneField field) const {
  return MesgFieldText(Message_, field);
}

}  // namespace quenby
