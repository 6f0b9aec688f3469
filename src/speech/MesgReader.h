#pragma once
// Reading messages aloud, field by field: the number, the sender, the
// recipients, the date, the subject (always, or only when the thread
// changes) and the body, each one text for the engine, the next one when
// the engine reports the text done; after the body the next message of the
// list, and after the last message reading stops.
//
// The reader knows the list and the pane only through the two small
// interfaces below, so the explorer window and the command-line tool run
// the same code. A message that speaks nothing hands over to the next one
// through the dispatcher, never by recursion: a long run of silent
// messages neither grows the stack nor holds the owning thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "speech/SpeechOptions.h"

namespace quenby {

// The pane's fields the reader speaks from and moves the caret in.
enum class TPaneField {
  SenderName,
  SenderAddress,
  FirstRecipient,
  Recipients,
  Date,
  Subject,
  Body
};

class IReaderList {
 public:
  virtual ~IReaderList() = default;
  virtual std::int64_t Count() const = 0;
  virtual std::int64_t SelectedIndex() const = 0;  // -1 for none
  // Selects the message and loads it into the pane (the reader lets go of
  // the pane around the call).
  virtual void Select(std::int64_t index) = 0;
};

class IReaderPane {
 public:
  virtual ~IReaderPane() = default;
  // The text the field shows; body line breaks count one character each.
  virtual std::u16string FieldText(TPaneField field) const = 0;
  virtual void SetCaret(TPaneField field, std::int32_t offset) = 0;
};

// Language texts of the labels.
struct TReaderTexts {
  std::u16string NumberFormat;  // one integer argument
  std::u16string From, To, Date, Subject;

  static TReaderTexts FromLanguage();  // of the language file in force
};

// Which of the window's speech actions are enabled.
struct TSpeakActionState {
  bool Engines = false, Fields = false, Start = false, Stop = false, Pause = false, Resume = false;
};
TSpeakActionState SpeakActionState(bool speakMode, const TMultiSapiEngines& engines,
                                   std::int64_t messageCount);

class TMesgReader : public ISpeechClient {
 public:
  // Field numbers: 0 before the first, 6 the body.
  static constexpr std::uint8_t kBodyField = 6;

  TMesgReader(TSpeechOptions& options, IReaderList& list, IReaderPane& pane,
              ISpeechDispatcher& dispatcher, TReaderTexts texts);
  ~TMesgReader() override;

  // Reports an engine failure after reading stopped.
  std::function<void(const std::string& error)> OnError;
  // Reading started or stopped (the window updates its actions).
  std::function<void()> OnStateChanged;

  bool SpeakMode() const { return SpeakMode_; }
  bool SpeechHoldsPane() const { return HoldsPane_; }
  std::uint8_t SpokenField() const { return SpokenField_; }
  const std::u16string& LastSpokenSubject() const { return LastSpokenSubject_; }

  // From the selected message (the first when none); false, changing
  // nothing, without a chosen engine or without messages.
  bool Start();
  // Stops this reader only: the engine is stopped when it speaks for it.
  void Stop();
  void Pause() { Options_.Pause(); }
  void Resume() { Options_.Resume(); }

  void SpeakPosition(std::int32_t position) override;
  void SpeakDone(const std::string& error) override;
  void SpeechTakenOver() override;

 private:
  void StartFields();
  void NextField();
  void NextMessage();
  bool TrySpeakField(std::uint8_t field);
  bool FieldControl(std::uint8_t field, TPaneField& control) const;
  std::u16string FieldPrefix(std::uint8_t field) const;
  std::u16string FieldText(std::uint8_t field) const;
  void SelectHeld(std::int64_t index);
  void Leave(bool stopEngine);
  void Fail(const std::string& error);

  TSpeechOptions& Options_;
  IReaderList& List_;
  IReaderPane& Pane_;
  ISpeechDispatcher& Dispatcher_;
  const TReaderTexts Texts_;
  std::shared_ptr<TMesgReader*> Anchor_;

  std::uint8_t SpokenField_ = 0;
  bool SpeakMode_ = false;
  bool HoldsPane_ = false;
  std::int32_t SpokenPrefixLength_ = 0;
  std::int32_t SpokenLength_ = 0;  // of the field text, without the label
  std::u16string LastSpokenSubject_;
  std::uint64_t Session_ = 0;  // a continuation of an earlier reading is dropped
};

}  // namespace quenby
