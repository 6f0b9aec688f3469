/*
 * Connects an explorer window's speech actions to a message reader, and serves that reader both as
 * its list and as its pane. The constructor finds each action by object name: the dialog and start
 * actions call members of this object, while stop, pause and resume go straight to the reader, and
 * every handler ends with UpdateActions so the enabled states follow each command. Field texts and
 * caret moves go to the window's message pane when it has one. Without a pane, Select parses the
 * chosen message into Message_ and the texts come from it. Without options no dispatcher or reader
 * is made.
 */
#include "app/ExplorerSpeech.h"

#include <QAction>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "app/QtSpeechDispatcher.h"
#include "app/SpeechDialogs.h"
#include "controls/MenuNote.h"
#include "controls/MessageForm.h"
#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "model/mail/qt/MesgListView.h"
#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "speech/MesgFieldTexts.h"
#include "speech/SpeechStatus.h"

namespace quenby {

namespace {

// Builds the QString from a pointer and a length, so the text needs no terminator and embedded
// nulls are kept.
QString Q(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// What an edit shows, one character per line break: caret positions count
// in it one to one.
QString EditText(const QWidget* edit) {
  // A null widget, or one of another class, gives an empty string; FieldEdit's fallback from a
  // name to an address relies on that.
  if (const auto* line = qobject_cast<const QLineEdit*>(edit)) return line->text();
  if (const auto* text = qobject_cast<const QTextEdit*>(edit)) return text->toPlainText();
  return {};
}

}  // namespace

TExplorerSpeech::TExplorerSpeech(QWidget& window, TMesgListView& list,
                                 std::function<QWidget*()> pane, TSpeechOptions* options)
    : Window_(window), List_(list), Pane_(std::move(pane)), Options_(options) {
  // Each row pairs an action's object name with the member it calls; an action the window lacks is
  // skipped.
  const std::pair<const char*, void (TExplorerSpeech::*)()> handlers[] = {
      {"ASpeechEngines", &TExplorerSpeech::ShowEngines},
      {"AFieldsToSpeech", &TExplorerSpeech::ShowFields},
      {"AStartSpeak", &TExplorerSpeech::Start}};
  for (const auto& [name, handler] : handlers)
    if (QAction* action = Action(name))
      QObject::connect(action, &QAction::triggered, &Window_, [this, h = handler] {
        (this->*h)();
        // Runs after the command, so a start or a changed option shows at once in the enabled
        // states.
        UpdateActions();
      });
  // From here on Reader_ exists only with options; SpeechHoldsPane checks it for null, and the
  // stop, pause and resume actions get no handlers without it.
  if (!Options_) return;
  Dispatcher_ = std::make_unique<TQtSpeechDispatcher>();
  // This object is passed twice, as the reader's list and as its pane.
  Reader_ = std::make_unique<TMesgReader>(*Options_, *this, *this, *Dispatcher_,
                                          TReaderTexts::FromLanguage());
  Reader_->OnStateChanged = [this] { UpdateActions(); };
  // The engine speaking for another window turns this one's actions too.
  Subscription_ = Options_->Subscribe([this] { UpdateActions(); });
  // The error text is put into the language's failure message and shown to the user.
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
  // The callback is dropped first, so engine state changes no longer reach this object. The reader
  // is then reset here rather than in member order, which ends it while Message_, declared after
  // it and so destroyed before it, is still alive.
  if (Options_) Options_->Unsubscribe(Subscription_);
  Reader_.reset();
}

QAction* TExplorerSpeech::Action(const char* name) const {
  // Searches all of the window's descendants by object name and gives null when there is none.
  return Window_.findChild<QAction*>(QString::fromLatin1(name));
}

void TExplorerSpeech::UpdateActions() {
  TSpeakActionState state;
  // Without options the state stays default-constructed; with them it follows the reader's mode,
  // the options and the list's row count.
  if (Options_) state = SpeakActionState(Reader_->SpeakMode(), *Options_, Count());
  const std::pair<const char*, bool> rows[] = {
      {"ASpeechEngines", state.Engines}, {"AFieldsToSpeech", state.Fields},
      {"AStartSpeak", state.Start},      {"AStopSpeak", state.Stop},
      {"APauseSpeak", state.Pause},      {"AResumeSpeak", state.Resume}};
  for (const auto& [name, on] : rows)
    if (QAction* action = Action(name)) action->setEnabled(on);
  QString why;
  // Without options why stays empty, so the menu note and the status tip are cleared.
  if (Options_) why = Q(SpeechUnavailableReason(*Options_));
  if (QAction* item = Action("ASpeechState")) SetMenuNote(item, why);
  if (QAction* start = Action("AStartSpeak")) start->setStatusTip(why);
}

void TExplorerSpeech::ShowEngines() {
  // The dialog would offer nothing: say why instead.
  std::vector<std::u16string> voices;
  Options_->ListEngines(&voices);
  // An empty list means there is no engine only once the engines have been probed; before that the
  // dialog opens anyway.
  if (Options_->Probed() && voices.empty()) {
    ShowError(Q(SpeechUnavailableReason(*Options_)));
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
  // Clearing the selection first leaves only the target row selected.
  List_.clearSelection();
  List_.SetItemIndex(static_cast<std::int32_t>(index));
  TMimeMessage message;
  // The selection loaded the pane, which the reader then reads.
  if (!Pane_()) {
    // Only without a pane is the item parsed, under the collection's read lock. With no item at
    // that row, or when a pane exists, Message_ becomes an empty message.
    if (const TItemRef<TVirtItem> item = List_.ItemAtRow(static_cast<std::int32_t>(index))) {
      TReadLock read(List_.Items().Lock());
      static_cast<TMesgItem*>(item.get())->LoadMessage(message, false);
    }
  }
  Message_ = std::move(message);
}

QWidget* TExplorerSpeech::FieldEdit(TPaneField field) const {
  QWidget* pane = Pane_();
  if (!pane) return nullptr;
  const auto edit = [pane](const char* name) {
    // Looks the name up among all of the pane's descendants.
    return pane->findChild<QWidget*>(QLatin1String(name));
  };
  // A sender or recipient without a name shows only the address, which is
  // then read (and followed) for the name.
  const auto named = [&edit](const char* name, const char* address) {
    QWidget* found = edit(name);
    // A missing name edit falls back too: for example, an empty or absent FromRealName gives the
    // FromEmail edit.
    return EditText(found).isEmpty() ? edit(address) : found;
  };
  switch (field) {
    case TPaneField::SenderName: return named("FromRealName", "FromEmail");
    case TPaneField::SenderAddress: return edit("FromEmail");
    case TPaneField::FirstRecipient: return named("ToRealName", "ToEmail");
    // The list on the further fields' page: the header's To row is hidden
    // for a received message.
    case TPaneField::Recipients: return edit("AddTo");
    case TPaneField::Date: return edit("Date");
    case TPaneField::Subject: return edit("Subject");
    case TPaneField::Body: return edit("Body");
  }
  // Reached only for a value outside the listed cases.
  return nullptr;
}

std::u16string TExplorerSpeech::FieldText(TPaneField field) const {
  // With a pane, a field the pane has no edit for reads as empty.
  if (Pane_()) return EditText(FieldEdit(field)).toStdU16String();
  return MesgFieldText(Message_, field);
}

void TExplorerSpeech::SetCaret(TPaneField field, std::int32_t offset) {
  QWidget* edit = FieldEdit(field);
  // Negative offsets become 0, and large ones are capped at the text's end: in a 5-character line,
  // offset 9 puts the caret at 5.
  const int at = std::max(offset, 0);
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->deselect();
    line->setCursorPosition(std::min(at, static_cast<int>(line->text().size())));
  } else if (auto* text = qobject_cast<QTextEdit*>(edit)) {
    // A fresh cursor carries no selection, so setting it also clears any selection shown.
    QTextCursor cursor(text->document());
    // characterCount includes the closing paragraph separator, so the last valid position is one
    // less: a 5-character body gives a count of 6 and a cap of 5.
    cursor.setPosition(std::min(at, text->document()->characterCount() - 1));
    text->setTextCursor(cursor);  // and scrolls the word into view
  }
}

}  // namespace quenby
