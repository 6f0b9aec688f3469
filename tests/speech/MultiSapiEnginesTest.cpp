/*
 * Tests TMultiSapiEngines and TSpeechOptions over two fake engine families. It covers voice
 * listing and case-insensitive lookup, the value gates for each family, and the events a hooked
 * client sees: positions, done, errors and take-over. It also covers pause, resume and stop, probe
 * timeouts, and saving options to an ini file. The fixture hands both fakes to the switch but
 * keeps raw pointers, so tests can call each fake's Sink by hand as an engine would. Engine
 * callbacks reach the client only when Queue runs, so tests call Flush before they check
 * Client.Log.
 */
#include "speech/MultiSapiEngines.h"

#include <gtest/gtest.h>

#include "FakeSpeechFamily.h"
#include "RecordingClient.h"
#include "TempDir.h"
#include "settings/IniFiler.h"
#include "speech/SpeechOptions.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::TFakeSpeechFamily;

// A switch over two fake families, probed.
class SpeechSwitch : public ::testing::Test {
 protected:
  // Builds a fresh switch and waits up to 10 s for the probe before hooking Client, so every test
  // starts with known voice lists. The first timing value bounds the probe and the second is the
  // silence watchdog. The probe-timeout and watchdog tests shorten one of them.
  void Make(std::vector<std::u16string> sapi4, std::vector<std::u16string> sapi5,
            TSpeechTiming timing = {5000ms, 30000ms}) {
    // The raw pointers are taken before ownership moves into Engines, and they stay valid only
    // while that Engines object lives.
    auto four = std::make_unique<TFakeSpeechFamily>(std::move(sapi4));
    auto five = std::make_unique<TFakeSpeechFamily>(std::move(sapi5));
    Four = four.get();
    Five = five.get();
    // The first slot of TSpeechFamilies is the one FamilyOf reports as efSapi4, and the second is
    // the one it reports as efSapi5.
    Engines = std::make_unique<TSpeechOptions>(TSpeechFamilies{std::move(four), std::move(five)},
                                               Queue, timing);
    // An ASSERT inside a helper returns only from Make, so on a probe timeout Hook is skipped and
    // the test goes on with the failure recorded.
    ASSERT_TRUE(Queue.RunUntil([&] { return Engines->Probed(); }, 10s));
    Engines->Hook(&Client);
  }
  // The voices "Both" and "both" differ only by case across the two families, so a test can see
  // which family wins a lookup.
  void SetUp() override { Make({u"Anna", u"Both"}, {u"Zed", u"both"}); }
  // Runs only the events already queued and does not wait for more.
  void Flush() { Queue.RunPending(); }

  TSpeechEventQueue Queue;
  test::TRecordingClient Client;
  TFakeSpeechFamily* Four = nullptr;
  TFakeSpeechFamily* Five = nullptr;
  std::unique_ptr<TSpeechOptions> Engines;
};

// ListEngines appends to what the list already holds, putting sapi5 voices before sapi4 ones, and
// a null list must be accepted. Lookup ignores case and tries sapi4 first, so "BOTH" resolves to
// efSapi4.
TEST_F(SpeechSwitch, ListsTheSecondFamilyFirstAndLooksUpTheFirstFamilyFirst) {
  std::vector<std::u16string> list{u"kept"};
  Engines->ListEngines(&list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", u"Zed", u"both", u"Anna", u"Both"}));
  Engines->ListEngines(nullptr);
  EXPECT_EQ(Engines->FamilyOf(u"BOTH"), efSapi4);
  EXPECT_EQ(Engines->FamilyOf(u"zed"), efSapi5);
  EXPECT_EQ(Engines->FamilyOf(u"gone"), efNone);
  EXPECT_EQ(Engines->FamilyOf(u""), efNone);

  // Even the exact sapi5 spelling "both" selects sapi4, because lookup tries sapi4 first.
  Engines->SetEngineName(u"both");
  EXPECT_EQ(Engines->Family(), efSapi4);
  EXPECT_EQ(Four->Selected, u"Both") << "the family gets its own spelling";
}

// Renaming to the current voice in another case keeps the engine but cancels its text. The empty
// name that follows keeps name and family, and it adds no second cancel since nothing is speaking.
TEST_F(SpeechSwitch, SameOrEmptyNameOnlyStopsTheCurrentText) {
  Engines->SetEngineName(u"Zed");
  Engines->Speak(u"one");
  Engines->SetEngineName(u"ZED");
  EXPECT_FALSE(Engines->Busy());
  Engines->SetEngineName(u"");
  EXPECT_EQ(Engines->EngineName(), u"Zed");
  EXPECT_EQ(Engines->Family(), efSapi5);
  EXPECT_EQ(Five->Calls, (std::vector<std::string>{"cancel"}));
}

// Cases cover sapi5 speed and pitch, which are accepted only within -10..10, and sapi5 volume,
// where 0 is refused and 100 accepted. Sapi4 refuses speed 0 and accepts 200 only when the range
// is settable. A missing value and efNone are refused whatever the range.
TEST(SpeechGates, ValuesOutsideTheFamilysGatesAreDropped) {
  const TSpeechRange settable{true, 0, 100}, fixed{false, 0, 0};
  struct TCase {
    const char* Name;
    TEngineFamily Family;
    TSpeechParam Param;
    std::int32_t Value;
    TSpeechRange Range;
    bool Accepted;
  } cases[] = {
      {"sapi5 speed 10", efSapi5, TSpeechParam::Speed, 10, settable, true},
      {"sapi5 speed 11", efSapi5, TSpeechParam::Speed, 11, settable, false},
      {"sapi5 speed -11", efSapi5, TSpeechParam::Speed, -11, settable, false},
      {"sapi5 pitch -10", efSapi5, TSpeechParam::Pitch, -10, settable, true},
      {"sapi5 volume 0", efSapi5, TSpeechParam::Volume, 0, settable, false},
      {"sapi5 volume 100", efSapi5, TSpeechParam::Volume, 100, settable, true},
      {"sapi4 speed 0", efSapi4, TSpeechParam::Speed, 0, settable, false},
      {"sapi4 speed 200", efSapi4, TSpeechParam::Speed, 200, settable, true},
      {"sapi4 without the feature", efSapi4, TSpeechParam::Speed, 200, fixed, false},
      {"missing key", efSapi4, TSpeechParam::Volume, kNoDefault, settable, false},
      {"no engine", efNone, TSpeechParam::Volume, 50, settable, false},
  };
  // Each case reports its Name on failure, so one failing row is easy to find in the table.
  for (const TCase& c : cases)
    EXPECT_EQ(AcceptsSpeechValue(c.Family, c.Param, c.Value, c.Range), c.Accepted) << c.Name;
}

// OnStart reaches the client as "pos 0" and OnWord as its offset. After Stop, no done follows,
// even when the engine reports the end of the abandoned text later.
TEST_F(SpeechSwitch, StopRaisesNoDoneEvenWhenTheEngineEndsLate) {
  Engines->SetEngineName(u"Anna");
  Engines->Speak(u"first");
  const TUtteranceId first = Four->LastId;
  Four->Sink->OnStart(first);
  Four->Sink->OnWord(first, 3);
  // Sink calls only queue events, so without Flush the log would still be empty.
  Flush();
  EXPECT_TRUE(Engines->Speaking());
  Engines->Stop();
  Four->Sink->OnEnd(first);  // the engine's own report of the abandoned text
  Flush();
  EXPECT_EQ(Client.Log, (std::vector<std::string>{"pos 0", "pos 3"}));
  EXPECT_FALSE(Engines->Speaking());

  // A stale end reaching the next text, and a text replaced before it began.
  Engines->Speak(u"second");
  const TUtteranceId second = Four->LastId;
  // A late end of the first text while the second is current must be ignored. The third text then
  // replaces the second before it began, so the second's end is ignored too.
  Four->Sink->OnEnd(first);
  Engines->Speak(u"third");
  Four->Sink->OnEnd(second);
  Four->Sink->OnStart(Four->LastId);
  Four->Sink->OnEnd(Four->LastId);
  Flush();
  // Only the third text shows in the log, as its start and its done.
  EXPECT_EQ(Client.Log, (std::vector<std::string>{"pos 0", "pos 3", "pos 0", "done"}));
  // Every text still reaches the engine in order, even the one replaced before it began.
  EXPECT_EQ(Four->Spoken, (std::vector<std::u16string>{u"first", u"second", u"third"}));
}

// While idle, Pause, Resume and an empty Speak make no engine call at all. Pause before OnStart is
// ignored, and a second Pause adds no second call. Stop while paused clears Paused and sends
// cancel without any resume.
TEST_F(SpeechSwitch, PauseResumeAndStopFollowTheEnginesState) {
  Engines->SetEngineName(u"Zed");
  Engines->Pause();  // idle: nothing
  Engines->Resume();
  Engines->Speak(u"");  // nothing to say
  EXPECT_TRUE(Five->Spoken.empty());
  EXPECT_TRUE(Five->Calls.empty());

  Engines->Speak(u"text");
  Engines->Pause();  // not begun yet
  EXPECT_FALSE(Engines->Paused());
  Five->Sink->OnStart(Five->LastId);
  Flush();
  Engines->Pause();
  Engines->Pause();
  EXPECT_TRUE(Engines->Paused());
  Engines->Resume();
  EXPECT_FALSE(Engines->Paused());
  Engines->Pause();
  Engines->Stop();
  EXPECT_FALSE(Engines->Paused());
  EXPECT_FALSE(Engines->Speaking());
  EXPECT_EQ(Five->Calls, (std::vector<std::string>{"pause", "resume", "pause", "cancel"}));
}

// With no voice chosen, Speak is dropped without even an error event, and Speed reads 0.
TEST_F(SpeechSwitch, WithoutAChosenEngineNothingIsSpokenAndNoEventFollows) {
  Engines->Speak(u"text");
  EXPECT_FALSE(Engines->Busy());
  EXPECT_EQ(Engines->Speed(), 0);
  Flush();
  EXPECT_TRUE(Client.Log.empty());
}

// An engine error ends the text with the error alone, with no separate done, and leaves the switch
// idle.
TEST_F(SpeechSwitch, AnEngineFailureEndsTheTextWithTheError) {
  Engines->SetEngineName(u"Anna");
  Engines->Speak(u"text");
  Four->Sink->OnError(Four->LastId, "no sound device");
  Flush();
  EXPECT_EQ(Client.Log, (std::vector<std::string>{"error: no sound device"}));
  EXPECT_FALSE(Engines->Busy());
}

// With a 200 ms watchdog, a text the engine never starts ends with the "does not answer" error.
TEST_F(SpeechSwitch, TheWatchdogEndsATextTheEngineNeverReportsOn) {
  // Replaces the SetUp switch, so Four now points at the new sapi4 fake, and Client is hooked
  // again.
  Make({u"Anna"}, {}, {5000ms, 200ms});
  Engines->SetEngineName(u"Anna");
  Engines->Speak(u"text");
  ASSERT_TRUE(Queue.RunUntil([&] { return !Client.Log.empty(); }, 20s));
  EXPECT_EQ(Client.Log, (std::vector<std::string>{"error: the speech engine does not answer"}));
  EXPECT_FALSE(Engines->Busy());

  // Paused speech is quiet on purpose.
  Engines->Speak(u"again");
  Four->Sink->OnStart(Four->LastId);
  Flush();
  Engines->Pause();
  // The log already holds the error and "pos 0", so a size above 2 means any new event. Three
  // watchdog periods pass with none while paused.
  EXPECT_FALSE(Queue.RunUntil([&] { return Client.Log.size() > 2; }, 600ms));
  EXPECT_TRUE(Engines->Paused());
}

// Hooking a second client tells the first it was taken over. The first client's later Unhook
// leaves the second hooked, and the first client's log stays at that one entry.
TEST_F(SpeechSwitch, ClientsTakeTheEngineOverAndUnhookOnlyThemselves) {
  test::TRecordingClient second;
  Engines->SetEngineName(u"Anna");
  Engines->Hook(&second);
  EXPECT_EQ(Client.Log, (std::vector<std::string>{"taken over"}));
  Engines->Unhook(&Client);  // the first window stops or closes
  EXPECT_EQ(Engines->Hooked(), &second);
  Engines->Speak(u"text");
  Four->Sink->OnStart(Four->LastId);
  Flush();
  EXPECT_EQ(second.Log, (std::vector<std::string>{"pos 0"}));
  EXPECT_EQ(Client.Log.size(), 1u);
}

// The sapi4 fake holds its probe, and a 300 ms probe limit marks it absent with a fixed reason.
// The sapi5 fake fails with its own reason, and Probed still becomes true.
TEST(SpeechProbe, AFamilyThatDoesNotAnswerInTimeIsAbsentWithTheReason) {
  TSpeechEventQueue queue;
  auto hung = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Late"});
  auto broken = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{}, "no daemon");
  TFakeSpeechFamily* held = hung.get();
  held->HoldProbe();
  {
    TMultiSapiEngines engines(TSpeechFamilies{std::move(hung), std::move(broken)}, queue,
                              {300ms, 30000ms});
    // The name is set before probing ends; it is kept even though no family matches it.
    engines.SetEngineName(u"Late");
    ASSERT_TRUE(queue.RunUntil([&] { return engines.Probed(); }, 10s));
    EXPECT_FALSE(engines.Available(efSapi4));
    EXPECT_EQ(engines.ProbeError(efSapi4), "the speech engine did not answer in time");
    EXPECT_EQ(engines.ProbeError(efSapi5), "no daemon");
    EXPECT_EQ(engines.Family(), efNone);
    EXPECT_EQ(engines.EngineName(), u"Late") << "kept for the next start";
  }
  held->Release();  // the abandoned probe ends and frees its family
}

// Saves options through TIniFiler and reads them back. Speech values set before the family is
// known must reach it once the probe ends.
TEST(SpeechOptionsFile, SavedByNameAndValuesWaitForTheirFamily) {
  test::TTempDir dir;
  TSpeechEventQueue queue;
  const std::string path = dir / "options.ini";
  {
    TSpeechOptions out(
        TSpeechFamilies{std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Anna"}),
                        nullptr},
        queue);
    ASSERT_TRUE(queue.RunUntil([&] { return out.Probed(); }, 10s));
    out.SetEngineName(u"Anna");
    out.SetSpeed(7);
    out.SetVolume(80);
    out.Subj = soChanged;
    out.FromAddr = aoFull;
    out.TestPhrase = u"Проба 𝄞";
    TIniFiler filer(path, TIniFilerMode::Rewrite);
    filer.WriteObject(&out);
    filer.UpdateFile();
  }
  const std::string file = test::ReadAll(path);
  // "Date=True" was never set in this test, so the file also carries values left at their
  // defaults.
  for (const char* line : {"[SpeechOptions]\n", "EngineName=Anna\n", "Speed=7\n", "Volume=80\n",
                           "FromAddr=aoFull\n", "Subj=soChanged\n", "Date=True\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;

  // Read before the probe answers: the values wait for the family.
  auto family = std::make_unique<TFakeSpeechFamily>(std::vector<std::u16string>{u"Anna"});
  TFakeSpeechFamily* fake = family.get();
  fake->HoldProbe();
  // The probe is held, so ReadObject runs before the family is known.
  TSpeechOptions in(TSpeechFamilies{std::move(family), nullptr}, queue);
  {
    TIniFiler filer(path);
    filer.ReadObject(&in);
  }
  EXPECT_EQ(in.Speed(), 7) << "not lost while the engine is probed";
  fake->Release();
  ASSERT_TRUE(queue.RunUntil([&] { return in.Probed(); }, 10s));
  EXPECT_EQ(in.Family(), efSapi4);
  // Index 0 holds the speed and index 2 the volume that the family received after the probe.
  EXPECT_EQ(fake->Values[0], 7);
  EXPECT_EQ(fake->Values[2], 80);
  EXPECT_EQ(in.Subj, soChanged);
  EXPECT_EQ(in.FromAddr, aoFull);
  // A non-ASCII phrase with an astral character must survive the round trip unchanged.
  EXPECT_EQ(in.TestPhrase, u"Проба 𝄞");
}

}  // namespace
}  // namespace quenby
