/*
 * Checks the text SpeechUnavailableReason gives for each state of a TMultiSapiEngines. The states
 * are no families, all families failing with their reasons joined by "; ", no voices, a chosen
 * name matching no voice, a matched name (empty reason), and probing still under way. Expected
 * texts are the English ones loaded at the start.
 */
#include "speech/SpeechStatus.h"

#include <gtest/gtest.h>

#include "FakeSpeechFamily.h"
#include "settings/GlobStrings.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::TFakeSpeechFamily;

// Builds a fake family from its voices and an optional probe error, where empty means the probe
// succeeds.
std::unique_ptr<TFakeSpeechFamily> Family(std::vector<std::u16string> voices,
                                          std::string error = {}) {
  return std::make_unique<TFakeSpeechFamily>(std::move(voices), std::move(error));
}

TEST(SpeechStatus, SaysWhyReadingAloudCannotStart) {
  LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini");
  struct TCase {
    const char* Name;
    // A factory rather than a value, because each run needs fresh families and unique_ptr cannot
    // be copied.
    std::function<TSpeechFamilies()> Families;
    std::u16string Engine;
    std::u16string Reason;
  } cases[] = {
      {"no family", [] { return TSpeechFamilies{}; }, u"",
       u"No speech engine can speak here: no voice is installed"},
      {"both fail",
       [] {
         return TSpeechFamilies{Family({}, "eSpeak NG cannot play sound"),
                                Family({}, "speech-dispatcher is not available: no socket")};
       },
       u"",
       u"No speech engine can speak here: eSpeak NG cannot play sound; speech-dispatcher is not "
       u"available: no socket"},
      {"no voices",
       [] {
         return TSpeechFamilies{Family({}), nullptr};
       },
       u"", u"No speech engine can speak here: no voice is installed"},
      {"none chosen",
       [] {
         return TSpeechFamilies{Family({u"Anna"}), nullptr};
       },
       u"gone", u"No speech engine is chosen: choose one under Speech engines."},
      {"chosen",
       [] {
         return TSpeechFamilies{Family({u"Anna"}), nullptr};
       },
       u"anna", u""},
  };
  // Each case gets its own queue and switch, so no probe or selection leaks into the next case.
  for (const TCase& c : cases) {
    TSpeechEventQueue queue;
    TMultiSapiEngines engines(c.Families(), queue);
    ASSERT_TRUE(queue.RunUntil([&] { return engines.Probed(); }, 10s)) << c.Name;
    // "anna" matches the voice "Anna" regardless of case, giving the empty reason.
    engines.SetEngineName(c.Engine);
    EXPECT_EQ(SpeechUnavailableReason(engines), c.Reason) << c.Name;
  }

  // While the probe is held the reason is the searching text. The probe is released inside the
  // block so the switch ends after probing is done.
  TSpeechEventQueue queue;
  auto held = Family({u"Anna"});
  TFakeSpeechFamily* probe = held.get();
  probe->HoldProbe();
  {
    TMultiSapiEngines engines(TSpeechFamilies{std::move(held), nullptr}, queue);
    EXPECT_EQ(SpeechUnavailableReason(engines), u"Looking for speech engines...");
    probe->Release();
    ASSERT_TRUE(queue.RunUntil([&] { return engines.Probed(); }, 10s));
  }
}

}  // namespace
}  // namespace quenby
