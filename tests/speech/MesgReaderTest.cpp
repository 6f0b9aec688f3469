/*
 * Tests TMesgReader, which reads messages aloud field by field through TSpeechOptions. It runs on
 * a fake engine over a fake window that serves both as the message list and as the pane. The tests
 * play the engine by calling the sink's OnStart, OnEnd, OnWord and OnError, then run the queue so
 * that the reader reacts and speaks the next field. They cover the spoken labels and fields,
 * moving on through the list, the caret following words, errors, two readers sharing one
 * TSpeechOptions, and SpeakActionState.
 */
#include "speech/MesgReader.h"

#include <gtest/gtest.h>

#include "FakeSpeechFamily.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::TFakeSpeechFamily;

struct TMail {
  std::u16string From, Address, To, AllTo, Date, Subject, Body;
};

// The window's list and pane over plain messages: selecting loads the pane
// unless the reader holds it.
class TFakeWindow : public IReaderList, public IReaderPane {
 public:
  std::vector<TMail> Mails;
  // -1 means that nothing is selected.
  std::int64_t Selected = -1;
  std::int64_t Shown = -1;  // the message in the pane
  // Lets Select ask whether the reader currently holds the pane.
  const TMesgReader* Reader = nullptr;
  std::vector<std::pair<TPaneField, std::int32_t>> Carets;

  std::int64_t Count() const override { return static_cast<std::int64_t>(Mails.size()); }
  std::int64_t SelectedIndex() const override { return Selected; }
  void Select(std::int64_t index) override {
    Selected = index;
    // While speech holds the pane, a selection changes only Selected, and the pane keeps the
    // message being read.
    if (!Reader || !Reader->SpeechHoldsPane()) Shown = index;
  }
  std::u16string FieldText(TPaneField field) const override {
    // at() throws if no valid message is shown, for example when Shown is still -1.
    const TMail& m = Mails.at(static_cast<std::size_t>(Shown));
    switch (field) {
      case TPaneField::SenderName: return m.From;
      case TPaneField::SenderAddress: return m.Address;
      case TPaneField::FirstRecipient: return m.To;
      case TPaneField::Recipients: return m.AllTo;
      case TPaneField::Date: return m.Date;
      case TPaneField::Subject: return m.Subject;
      case TPaneField::Body: return m.Body;
    }
    return {};
  }
  void SetCaret(TPaneField field, std::int32_t offset) override {
    Carets.emplace_back(field, offset);
  }
};

// "%d" becomes the one-based message number, so index 0 is spoken as "Message 1. ".
const TReaderTexts kTexts{u"Message %d.", u"From", u"To", u"Date", u"Subject"};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    // A raw pointer is kept before ownership moves into TSpeechOptions, so the test can drive the
    // engine directly.
    auto family = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Voice"});
    Engine = family.get();
    Options = std::make_unique<TSpeechOptions>(TSpeechFamilies{std::move(family), nullptr}, Queue);
    // The probe finishes through the queue, so it is pumped until the options report it done.
    ASSERT_TRUE(Queue.RunUntil([&] { return Options->Probed(); }, 10s));
    Options->SetEngineName(u"Voice");
    Window.Mails = {{u"Ann", u"ann@x.org", u"Bob", u"Bob <bob@x.org>, Cy", u"Monday", u"Hello",
                     u"Line one\nline two"},
                    {u"Bob", u"bob@x.org", u"Ann", u"Ann", u"Tuesday", u"Re: Hello", u""},
                    {u"Cy", u"", u"Ann", u"Ann", u"Friday", u"Other", u"Bye"}};
    Make(Window, Reader_);
  }
  void Make(TFakeWindow& window, std::unique_ptr<TMesgReader>& reader) {
    reader = std::make_unique<TMesgReader>(*Options, window, window, Queue, kTexts);
    // Engine errors are collected for the tests to compare.
    reader->OnError = [this](const std::string& e) { Errors.push_back(e); };
    window.Reader = reader.get();
  }
  // The engine ends the current text.
  void Finish() {
    // Both events are needed: the tests treat the start event as what makes an utterance current.
    // RunPending then delivers them, and the reader speaks its next field.
    Engine->Sink->OnStart(Engine->LastId);
    Engine->Sink->OnEnd(Engine->LastId);
    Queue.RunPending();
  }
  void ReadToTheEnd(TMesgReader& reader) {
    // The cap of 100 turns keeps a reader that never stops from hanging the test.
    for (int i = 0; i < 100 && reader.SpeakMode(); ++i) Finish();
  }

  TSpeechEventQueue Queue;
  TFakeSpeechFamily* Engine = nullptr;
  std::unique_ptr<TSpeechOptions> Options;
  TFakeWindow Window;
  std::unique_ptr<TMesgReader> Reader_;
  std::vector<std::string> Errors;
};

TEST_F(Reader, SpeaksTheChosenFieldsInOrderWithTheirLabels) {
  struct TCase {
    const char* Name;
    TAddrOption From, To;
    bool Date, Number;
    TSubjOption Subj;
    std::vector<std::u16string> Spoken;
  } cases[] = {
      {"all",
       aoRealName,
       aoRealName,
       true,
       true,
       soAlways,
       {u"Message 1. ", u"From Ann", u"To Bob", u"Date Monday", u"Subject Hello",
        u"Line one\nline two"}},
      {"full addresses",
       aoFull,
       aoFull,
       false,
       false,
       soNever,
       {u"From Ann, ann@x.org", u"To Bob <bob@x.org>, Cy", u"Line one\nline two"}},
      {"body only", oaNone, oaNone, false, false, soNever, {u"Line one\nline two"}},
  };
  // Each case resets the options and keeps only the first message, selected, so it is read alone.
  for (const TCase& c : cases) {
    Options->FromAddr = c.From;
    Options->ToAddr = c.To;
    Options->Date = c.Date;
    Options->MesgNumber = c.Number;
    Options->Subj = c.Subj;
    Engine->Spoken.clear();
    Window.Selected = 0;
    Window.Mails.resize(1);
    // With aoFull the sender is spoken as name and address joined by ", ", and the recipient as
    // the whole Recipients field.
    ASSERT_TRUE(Reader_->Start()) << c.Name;
    ReadToTheEnd(*Reader_);
    EXPECT_EQ(Engine->Spoken, c.Spoken) << c.Name;
    EXPECT_FALSE(Reader_->SpeakMode()) << c.Name;
    EXPECT_FALSE(Reader_->SpeechHoldsPane()) << c.Name;
  }
}

TEST_F(Reader, AFullSenderWithoutANameIsSaidOnce) {
  // Without a name the name field shows the address.
  Window.Mails = {{u"cy@x.org", u"cy@x.org", u"", u"", u"", u"", u""}};
  Options->FromAddr = aoFull;
  Options->MesgNumber = false;
  ASSERT_TRUE(Reader_->Start());
  // Only the first utterance is checked: the name field equals the address, so it is not repeated.
  EXPECT_EQ(Engine->Spoken, (std::vector<std::u16string>{u"From cy@x.org"}));
}

TEST_F(Reader, ReadsOnToTheLastMessageSkippingEmptyBodiesAndUnchangedSubjects) {
  Options->FromAddr = Options->ToAddr = oaNone;
  Options->Date = Options->MesgNumber = false;
  Options->Subj = soChanged;
  // The second message's "Re: Hello" counts as unchanged and is not spoken, and its empty body is
  // skipped, so only messages 0 and 2 produce speech.
  ASSERT_TRUE(Reader_->Start());  // nothing selected: from the first
  ReadToTheEnd(*Reader_);
  EXPECT_EQ(Engine->Spoken, (std::vector<std::u16string>{u"Subject Hello", u"Line one\nline two",
                                                         u"Subject Other", u"Bye"}));
  EXPECT_EQ(Window.Selected, 2);
  EXPECT_FALSE(Reader_->SpeakMode());
  EXPECT_FALSE(Reader_->SpeechHoldsPane());
  EXPECT_EQ(Reader_->LastSpokenSubject(), u"Other");
}

TEST_F(Reader, ALongRunOfSilentMessagesGoesThroughTheEventLoop) {
  Options->FromAddr = Options->ToAddr = oaNone;
  Options->Date = Options->MesgNumber = false;
  Options->Subj = soNever;
  Window.Mails.assign(10000, TMail{});
  Window.Mails.back().Body = u"last";
  ASSERT_TRUE(Reader_->Start());
  // A message with nothing to say moves reading one message per queue turn, so Start alone reaches
  // only index 1.
  EXPECT_EQ(Window.Selected, 1) << "one message per turn of the loop";
  // One RunPending carries reading through the remaining silent messages to the last one.
  Queue.RunPending();
  EXPECT_EQ(Engine->Spoken, (std::vector<std::u16string>{u"last"}));
  Finish();
  EXPECT_FALSE(Reader_->SpeakMode());
}

TEST_F(Reader, TheUsersSelectionDuringReadingIsWhereReadingGoesOn) {
  Options->FromAddr = Options->ToAddr = oaNone;
  Options->Date = Options->MesgNumber = false;
  Options->Subj = soAlways;
  Window.Mails.push_back({u"", u"", u"", u"", u"", u"Fourth", u""});
  ASSERT_TRUE(Reader_->Start());
  // The user's selection moves Selected, but the pane stays on message 0.
  Window.Select(2);  // the user, while the first message is read
  EXPECT_EQ(Window.Shown, 0) << "the pane keeps the message being read";
  Finish();  // subject
  EXPECT_EQ(Engine->Spoken.back(), u"Line one\nline two");
  Finish();  // body
  // After message 0 is done, reading goes on with the message after the user's selection, index 3.
  EXPECT_EQ(Window.Selected, 3);
  EXPECT_EQ(Engine->Spoken.back(), u"Subject Fourth");
}

TEST_F(Reader, TheCaretFollowsTheWordsOfTheFieldNotOfItsLabel) {
  Options->FromAddr = oaNone;
  Options->ToAddr = aoFull;
  Options->MesgNumber = false;
  Window.Selected = 0;
  ASSERT_TRUE(Reader_->Start());
  ASSERT_EQ(Engine->Spoken.back(), u"To Bob <bob@x.org>, Cy");
  for (std::int32_t position : {0, 2, 3, 20, 99}) Engine->Sink->OnWord(Engine->LastId, position);
  Queue.RunPending();
  using P = std::pair<TPaneField, std::int32_t>;
  EXPECT_EQ(Window.Carets, (std::vector<P>{{TPaneField::Recipients, 0},
                                           {TPaneField::Recipients, 17},
                                           {TPaneField::Recipients, 19}}))
      << "inside the label nothing; past the end clamped";
  Window.Carets.clear();
  Finish();
  Finish();
  Finish();  // date, subject: the body is next
  ASSERT_EQ(Engine->Spoken.back(), u"Line one\nline two");
  // The body is spoken without a label, so position 9 maps straight to offset 9.
  Engine->Sink->OnWord(Engine->LastId, 9);
  Queue.RunPending();
  EXPECT_EQ(Window.Carets, (std::vector<P>{{TPaneField::Body, 9}}))
      << "the starts of the labelled fields are in their labels";
}

TEST_F(Reader, StartWithoutEngineOrMessagesChangesNothing) {
  TFakeWindow empty;
  std::unique_ptr<TMesgReader> reader;
  Make(empty, reader);
  // An empty list gives Start nothing to read.
  EXPECT_FALSE(reader->Start());
  EXPECT_FALSE(reader->SpeakMode());

  // Without any speech family there is no engine, so neither reading nor the Start action is
  // possible.
  TSpeechOptions none(TSpeechFamilies{}, Queue);
  TMesgReader idle(none, Window, Window, Queue, kTexts);
  EXPECT_FALSE(idle.Start());
  EXPECT_FALSE(idle.SpeakMode());
  EXPECT_FALSE(SpeakActionState(false, none, 3).Start);
}

TEST_F(Reader, AnEngineErrorStopsReadingAndIsReported) {
  ASSERT_TRUE(Reader_->Start());
  // An engine error reaches the reader through the queue, ends reading and releases the pane.
  Engine->Sink->OnError(Engine->LastId, "no sound device");
  Queue.RunPending();
  EXPECT_EQ(Errors, (std::vector<std::string>{"no sound device"}));
  EXPECT_FALSE(Reader_->SpeakMode());
  EXPECT_FALSE(Reader_->SpeechHoldsPane());
  // The Start action is offered again afterwards.
  EXPECT_TRUE(SpeakActionState(false, *Options, 3).Start) << "not stuck";
}

TEST_F(Reader, ASecondWindowTakesTheEngineAndTheFirstCannotStopIt) {
  TFakeWindow other;
  other.Mails = Window.Mails;
  std::unique_ptr<TMesgReader> second;
  Make(other, second);
  ASSERT_TRUE(Reader_->Start());
  Finish();  // between two fields of the first window
  // An end event for the latest utterance arrives before Stop.
  Engine->Sink->OnEnd(Engine->LastId);
  Queue.RunPending();
  Options->Stop();
  // The second window's Start takes the shared engine and tells the first reader to stop.
  ASSERT_TRUE(second->Start());
  EXPECT_FALSE(Reader_->SpeakMode()) << "told to stop";
  const std::size_t calls = Engine->Calls.size();
  Reader_->Stop();
  Reader_.reset();  // closing the first window
  // Stopping and destroying the first reader make no further engine calls.
  EXPECT_EQ(Engine->Calls.size(), calls) << "the second window's speech goes on";
  EXPECT_TRUE(second->SpeakMode());
  EXPECT_TRUE(Options->Busy());
}

TEST_F(Reader, ActionsFollowReadingAndTheEngine) {
  struct TCase {
    const char* Name;
    bool SpeakMode, Start, Speak, Pause;
    // Inputs come first: the reader's own SpeakMode, whether OnStart is delivered, whether text is
    // spoken, whether it is paused, and the list size. Then come the expected action states.
    std::int64_t Count;
    bool Engines, Begin, Stop, PauseOn, ResumeOn;
  } cases[] = {
      {"idle", false, false, false, false, 3, true, true, false, false, false},
      {"empty list", false, false, false, false, 0, true, false, false, false, false},
      {"reading, before the start event", true, false, true, false, 3, false, false, true, false,
       false},
      {"reading", true, true, true, false, 3, false, false, true, true, false},
      {"paused", true, true, true, true, 3, false, false, true, false, true},
      {"another window reads", false, true, true, false, 3, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    // Every case starts from a stopped engine.
    Options->Stop();
    if (c.Speak) Options->Speak(u"text");
    if (c.Start) {
      Engine->Sink->OnStart(Engine->LastId);
      Queue.RunPending();
    }
    if (c.Pause) Options->Pause();
    // In "another window reads" the engine is busy but this reader is not, so no action is
    // enabled.
    const TSpeakActionState s = SpeakActionState(c.SpeakMode, *Options, c.Count);
    EXPECT_EQ(s.Engines, c.Engines) << c.Name;
    // The Fields action is expected to follow the Engines action in every case.
    EXPECT_EQ(s.Fields, c.Engines) << c.Name;
    EXPECT_EQ(s.Start, c.Begin) << c.Name;
    EXPECT_EQ(s.Stop, c.Stop) << c.Name;
    EXPECT_EQ(s.Pause, c.PauseOn) << c.Name;
    EXPECT_EQ(s.Resume, c.ResumeOn) << c.Name;
  }
}

}  // namespace
}  // namespace quenby
