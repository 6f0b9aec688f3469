/*
 * Runs the reader: Start selects a message and speaks its first field, each SpeakDone moves on to
 * the next field that has text, and after the body the next message is started through the
 * dispatcher. Session_ counts readings and Anchor_ lets posted continuations reach the reader only
 * while it lives, so a task from an earlier reading or from a destroyed reader does nothing. Leave
 * ends a reading on every path: Stop, a failure, destruction or a takeover by another client.
 */
#include "speech/MesgReader.h"

#include <algorithm>

#include "settings/FormatText.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "text/Subjects.h"

namespace quenby {

TReaderTexts TReaderTexts::FromLanguage() {
  return {LangText(lang::fields_to_speech::MesgNumb), LangText(lang::mesg_fields::From),
          LangText(lang::mesg_fields::To), LangText(lang::mesg_fields::Date),
          LangText(lang::mesg_fields::Subject)};
}

TSpeakActionState SpeakActionState(bool speakMode, const TMultiSapiEngines& engines,
                                   std::int64_t messageCount) {
  TSpeakActionState state;
  // Busy covers a text handed over but not begun: a second window must not
  // start in that gap.
  const bool idle = !speakMode && !engines.Busy() && !engines.Speaking();
  state.Engines = state.Fields = idle;
  // Start needs a chosen engine family and at least one message.
  state.Start = idle && engines.Family() != efNone && messageCount > 0;
  state.Stop = speakMode;
  // Pause and Resume are never both enabled, and each needs a text being spoken.
  state.Pause = speakMode && engines.Speaking() && !engines.Paused();
  state.Resume = speakMode && engines.Speaking() && engines.Paused();
  return state;
}

TMesgReader::TMesgReader(TSpeechOptions& options, IReaderList& list, IReaderPane& pane,
                         ISpeechDispatcher& dispatcher, TReaderTexts texts)
    : Options_(options),
      List_(list),
      Pane_(pane),
      Dispatcher_(dispatcher),
      Texts_(std::move(texts)),
      Anchor_(std::make_shared<TMesgReader*>(this)) {}

TMesgReader::~TMesgReader() {
  // Callbacks are cleared first so Leave does not call into an owner being destroyed.
  OnError = nullptr;
  OnStateChanged = nullptr;
  Leave(true);
}

bool TMesgReader::Start() {
  const std::int64_t count = List_.Count();
  if (Options_.Family() == efNone || count == 0) return false;
  // A new session makes continuations posted by an earlier reading fall through.
  ++Session_;
  SpeakMode_ = true;
  try {
    // A selected index of -1 is clamped to the first message.
    SelectHeld(std::clamp<std::int64_t>(List_.SelectedIndex(), 0, count - 1));
    Options_.Hook(this);
    if (OnStateChanged) OnStateChanged();
    StartFields();
  } catch (...) {
    // On any failure the reader leaves speak mode before the exception goes on.
    Leave(true);
    throw;
  }
  return true;
}

void TMesgReader::Stop() {
  Leave(true);
}

void TMesgReader::Leave(bool stopEngine) {
  // Read before Unhook clears the holder.
  const bool held = Options_.Hooked() == this;
  Options_.Unhook(this);
  // Only the engine's holder may stop it: another window may read now.
  if (stopEngine && held && (Options_.Busy() || Options_.Speaking())) Options_.Stop();
  const bool was = SpeakMode_;
  SpeakMode_ = false;
  HoldsPane_ = false;
  ++Session_;
  if (was && OnStateChanged) OnStateChanged();
}

void TMesgReader::Fail(const std::string& error) {
  Leave(true);
  if (OnError) OnError(error);
}

void TMesgReader::SelectHeld(std::int64_t index) {
  // HoldsPane_ is false while the list loads the message into the pane, and is set again whether
  // Select succeeds or throws.
  HoldsPane_ = false;
  try {
    List_.Select(index);
  } catch (...) {
    HoldsPane_ = true;
    throw;
  }
  HoldsPane_ = true;
}

void TMesgReader::StartFields() {
  if (!SpeakMode_) return;
  SpokenField_ = 0;
  NextField();
}

void TMesgReader::NextField() {
  if (!SpeakMode_) return;
  // Fields 1 to 6 in turn, stopping at the first one handed to the engine or when a failure left
  // speak mode.
  while (SpokenField_ < kBodyField) {
    ++SpokenField_;
    if (TrySpeakField(SpokenField_) || !SpeakMode_) return;
  }
  NextMessage();
}

void TMesgReader::NextMessage() {
  if (!SpeakMode_) return;
  const std::int64_t next = List_.SelectedIndex() + 1;
  // After the last message reading ends.
  if (next >= List_.Count()) {
    Stop();
    return;
  }
  SelectHeld(next);
  // Through the event loop: a message that speaks nothing comes straight
  // back here, and the window stays responsive through a run of them.
  Dispatcher_.Post([anchor = std::weak_ptr(Anchor_), session = Session_] {
    const auto alive = anchor.lock();
    // A destroyed reader or a newer session drops the continuation.
    if (!alive || (*alive)->Session_ != session) return;
    TMesgReader& reader = **alive;
    try {
      reader.StartFields();
    } catch (const std::exception& e) {
      reader.Fail(e.what());
    }
  });
}

bool TMesgReader::FieldControl(std::uint8_t field, TPaneField& control) const {
  switch (field) {
    // Field 2 has a caret field only for the real name; the full sender is built from two fields
    // and field 1 has none, so SpeakPosition moves no caret for them.
    case 2:
      if (Options_.FromAddr != aoRealName) return false;
      control = TPaneField::SenderName;
      return true;
    case 3:
      if (Options_.ToAddr == oaNone) return false;
      control = Options_.ToAddr == aoFull ? TPaneField::Recipients : TPaneField::FirstRecipient;
      return true;
    case 4: control = TPaneField::Date; return true;
    case 5: control = TPaneField::Subject; return true;
    case kBodyField: control = TPaneField::Body; return true;
    default: return false;
  }
}

std::u16string TMesgReader::FieldText(std::uint8_t field) const {
  // The full sender has no pane field of its own: name, then address.
  if (field == 2 && Options_.FromAddr == aoFull) {
    std::u16string name = Pane_.FieldText(TPaneField::SenderName);
    const std::u16string address = Pane_.FieldText(TPaneField::SenderAddress);
    // Without a name the name field shows the address: said once.
    if (name == address) return name;
    if (!name.empty() && !address.empty()) name += u", ";
    return name + address;
  }
  TPaneField control;
  return FieldControl(field, control) ? Pane_.FieldText(control) : std::u16string();
}

std::u16string TMesgReader::FieldPrefix(std::uint8_t field) const {
  std::u16string prefix;
  switch (field) {
    case 1:
      if (Options_.MesgNumber)
        prefix = FormatText(Texts_.NumberFormat, {List_.SelectedIndex() + 1});
      break;
    case 2:
      if (Options_.FromAddr != oaNone) prefix = Texts_.From;
      break;
    case 3:
      if (Options_.ToAddr != oaNone) prefix = Texts_.To;
      break;
    // The date and subject labels are always built; whether those fields are spoken is decided in
    // TrySpeakField.
    case 4: prefix = Texts_.Date; break;
    case 5: prefix = Texts_.Subject; break;
    default: break;
  }
  if (!prefix.empty()) prefix += u' ';
  return prefix;
}

bool TMesgReader::TrySpeakField(std::uint8_t field) {
  if (!SpeakMode_) return false;
  std::u16string text = FieldText(field);
  switch (field) {
    case 1:
      if (!Options_.MesgNumber) return false;
      break;
    case 2:
      if (Options_.FromAddr == oaNone) return false;
      break;
    case 3:
      if (Options_.ToAddr == oaNone) return false;
      break;
    case 4:
      if (!Options_.Date) return false;
      break;
    case 5:
      if (Options_.Subj == soNever) return false;
      // Only a spoken subject is remembered, so with soChanged a skipped subject is compared with
      // the last one actually said.
      if (Options_.Subj == soChanged && SameSubjects(text, LastSpokenSubject_)) return false;
      LastSpokenSubject_ = text;
      break;
    default: break;
  }
  const std::u16string prefix = FieldPrefix(field);
  // Kept for SpeakPosition, which maps engine positions back into the field.
  SpokenPrefixLength_ = static_cast<std::int32_t>(prefix.size());
  SpokenLength_ = static_cast<std::int32_t>(text.size());
  text.insert(0, prefix);
  // A field with neither label nor text is skipped, and NextField tries the next one.
  if (text.empty()) return false;
  try {
    Options_.Speak(text);
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
  // An engine that took nothing would leave reading waiting for ever.
  if (!Options_.Busy()) {
    Fail("no speech engine is chosen");
    return false;
  }
  return true;
}

void TMesgReader::SpeakPosition(std::int32_t position) {
  // Example: with the label "From " of length 5, position 8 puts the caret at 3; positions inside
  // the label are ignored and offsets past the text stop at its end.
  const std::int32_t offset = position - SpokenPrefixLength_;
  TPaneField control;
  if (offset < 0 || !FieldControl(SpokenField_, control)) return;
  Pane_.SetCaret(control, std::min(offset, SpokenLength_));
}

void TMesgReader::SpeakDone(const std::string& error) {
  // An engine error ends the reading and is passed to OnError.
  if (!error.empty()) {
    Fail(error);
    return;
  }
  try {
    NextField();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void TMesgReader::SpeechTakenOver() {
  // Another client took the engine, so the reader leaves without stopping it.
  Leave(false);
}

}  // namespace quenby
