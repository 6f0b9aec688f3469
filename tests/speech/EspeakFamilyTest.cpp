// The real eSpeak NG library, producing samples instead of sound, so no
// sound device is needed. The library is initialised once per process:
// every test here uses the same retrieval output.

#include "speech/EspeakFamily.h"

#include <gtest/gtest.h>

#include <atomic>

#include "RecordingClient.h"
#include "speech/MultiSapiEngines.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

// Starts the real eSpeak NG family in retrieval mode behind TMultiSapiEngines, then picks a
// British English voice and hooks a recording client.
class Espeak : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample callback only adds each buffer's count to Samples, which is atomic so that the
    // test can read it while the callback adds to it.
    auto family = std::make_unique<TEspeakFamily>(
        TEspeakOutput::Retrieval,
        [this](const std::int16_t*, std::size_t count) { Samples += count; });
    Engines =
        std::make_unique<TMultiSapiEngines>(TSpeechFamilies{std::move(family), nullptr}, Queue);
    // Probing is asynchronous; the queue is pumped for up to 30 seconds until it finishes.
    ASSERT_TRUE(Queue.RunUntil([&] { return Engines->Probed(); }, 30s));
    // eSpeak is expected to appear as the efSapi4 family; on failure its probe error is printed.
    ASSERT_TRUE(Engines->Available(efSapi4)) << Engines->ProbeError(efSapi4);
    ASSERT_FALSE(Engines->Sapi4Modes().empty());
    Engines->SetEngineName(u"eSpeak NG English (Great Britain)");
    ASSERT_EQ(Engines->Family(), efSapi4);
    Engines->Hook(&Client);
  }
  void TearDown() override { Engines.reset(); }
  // Pumps the queue for up to 60 seconds until at least count utterances are done.
  bool WaitDone(std::size_t count) {
    return Queue.RunUntil([&] { return Client.Done.size() >= count; }, 60s);
  }

  std::atomic<std::size_t> Samples{0};
  TSpeechEventQueue Queue;
  test::TRecordingClient Client;
  std::unique_ptr<TMultiSapiEngines> Engines;
};

TEST_F(Espeak, WordPositionsAreUtf16OffsetsPastAstralAndCyrillicText) {
  // "𝄞" is one code point but two UTF-16 units; the engine speaks no word for it.
  Engines->Speak(u"Hello wörld ab 𝄞 test. Привет мир.");
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(Client.Done, (std::vector<std::string>{""}));
  // Hello is at 0, wörld at 6 and ab at 12. The clef takes units 15 and 16, so test is at 18,
  // Привет at 24 and мир at 31.
  EXPECT_EQ(Client.Positions, (std::vector<std::int32_t>{0, 0, 6, 12, 18, 24, 31}))
      << "the start, then each word";
  // Over 10000 samples shows that real audio was produced.
  EXPECT_GT(Samples.load(), 10000u);
}

TEST_F(Espeak, ResumeGoesOnFromTheWordWherePauseCameAndEndsOnce) {
  std::u16string text;
  // Each word is "word" plus a letter and a space, 6 units, so the text is 1800 units long and the
  // last word starts at 1794.
  for (int i = 0; i < 300; ++i) text += u"word" + std::u16string(1, u'a' + i % 26) + u' ';
  Engines->Speak(text);
  ASSERT_TRUE(Queue.RunUntil([&] { return Client.Positions.size() >= 4; }, 60s));
  Engines->Pause();
  ASSERT_TRUE(Engines->Paused());
  const std::int32_t pausedAt = Client.Positions.back();
  // A predicate that is never true just pumps the queue for 300 milliseconds.
  Queue.RunUntil([] { return false; }, 300ms);  // the abandoned part's events drain
  EXPECT_TRUE(Client.Done.empty());
  const std::size_t before = Client.Positions.size();
  Engines->Resume();
  ASSERT_TRUE(WaitDone(1));
  EXPECT_EQ(Client.Done, (std::vector<std::string>{""}));
  ASSERT_GT(Client.Positions.size(), before);
  // The first word after Resume may be at most one word before the paused one.
  EXPECT_GE(Client.Positions[before], pausedAt - 6) << "no restart from the beginning";
  EXPECT_EQ(Client.Positions.back(), static_cast<std::int32_t>(text.size()) - 6);
}

TEST_F(Espeak, StopAbandonsTheTextAndTheNextOneIsSpokenWhole) {
  Engines->Speak(u"one two three four five six seven eight nine ten");
  ASSERT_TRUE(Queue.RunUntil([&] { return Client.Positions.size() >= 2; }, 60s));
  Engines->Stop();
  Engines->Speak(u"again");
  ASSERT_TRUE(WaitDone(1));
  Queue.RunUntil([] { return false; }, 300ms);
  EXPECT_EQ(Client.Done, (std::vector<std::string>{""})) << "one done, for the second text";
  // "again" is a single word at offset 0, so the last position shows that the second text was
  // spoken from its start.
  EXPECT_EQ(Client.Positions.back(), 0);
}

}  // namespace
}  // namespace quenby
