// speech-dispatcher: the markup sent for untrusted mail text, and a real
// daemon of the test's own (skipped, with the reason, where it cannot
// start or cannot speak on this machine).

#include "speech/SpeechdFamily.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "RecordingClient.h"
#include "TempDir.h"
#include "speech/MultiSapiEngines.h"

// Passed to posix_spawnp so the daemon inherits the test's environment.
extern char** environ;

namespace quenby {
namespace {

using namespace std::chrono_literals;

// Marks sit at UTF-16 offsets of words. In "Hi  there" the t is at 4, and in "a<b>&c </speak>" the
// second word starts at 7. 𝄞 takes two units, so x is at 3, and the control character becomes a
// space. Mail markup is escaped, and empty text gives a bare speak element.
TEST(SpeechdMarkup, MarksEachWordByItsUtf16OffsetAndEscapesTheText) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::string Markup;
  } cases[] = {
      {"words", u"Hi  there", R"(<speak><mark name="0"/>Hi  <mark name="4"/>there</speak>)"},
      {"markup in mail", u"a<b>&c </speak>",
       R"(<speak><mark name="0"/>a&lt;b&gt;&amp;c <mark name="7"/>&lt;/speak&gt;</speak>)"},
      {"astral and control", u"𝄞\x01x",
       "<speak><mark name=\"0\"/>\xF0\x9D\x84\x9E <mark name=\"3\"/>x</speak>"},
      {"empty", u"", "<speak></speak>"},
  };
  // Each case reports its Name on failure.
  for (const TCase& c : cases) EXPECT_EQ(SpeechdMarkup(c.Text), c.Markup) << c.Name;
}

// Starts a speech-dispatcher of the test's own on a unix socket inside the temp dir, with its pid
// file and logs there. Pid_ is 0 when spawning failed.
class TDaemon {
 public:
  explicit TDaemon(const test::TTempDir& dir) : Socket_(dir / "speechd.sock") {
    const std::string pidFile = dir / "speechd.pid", logDir = dir.Path();
    std::vector<std::string> args{"speech-dispatcher",
                                  "-s",
                                  "-t",
                                  "30",
                                  "-c",
                                  "unix_socket",
                                  "-S",
                                  Socket_,
                                  "-P",
                                  pidFile,
                                  "-L",
                                  logDir};
    // argv points into the strings in args, so args must outlive the spawn. The trailing null ends
    // the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&Pid_, "speech-dispatcher", nullptr, nullptr, argv.data(), environ) != 0) {
      Pid_ = 0;
      return;
    }
    // Waits up to 100 × 50 ms, that is 5 s, for the socket file to appear.
    for (int i = 0; i < 100 && !std::filesystem::exists(Socket_); ++i)
      std::this_thread::sleep_for(50ms);
  }
  // Sends SIGTERM and polls for up to 40 × 50 ms, that is 2 s, before falling back to SIGKILL and
  // a blocking wait.
  ~TDaemon() {
    if (Pid_ <= 0) return;
    // A daemon wedged on a missing sound device ignores SIGTERM.
    kill(Pid_, SIGTERM);
    for (int i = 0; i < 40 && waitpid(Pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(50ms);
    // If the loop already reaped the child, this waitpid returns -1 rather than 0, so no kill
    // follows.
    if (waitpid(Pid_, nullptr, WNOHANG) == 0) {
      kill(Pid_, SIGKILL);
      waitpid(Pid_, nullptr, 0);
    }
  }
  bool Running() const { return Pid_ > 0 && std::filesystem::exists(Socket_); }
  const std::string& Socket() const { return Socket_; }

 private:
  std::string Socket_;
  pid_t Pid_ = 0;
};

// The test is skipped rather than failed where the daemon cannot start or its probe reports no
// sound. Otherwise it expects one done without error, and word positions starting at 0 that never
// go back.
TEST(SpeechdFamily, SpeaksThroughItsOwnDaemonWithWordMarks) {
  test::TTempDir dir;
  TDaemon daemon(dir);
  if (!daemon.Running()) GTEST_SKIP() << "speech-dispatcher could not start here";
  // Points the speech-dispatcher client at this private daemon, overwriting any address already
  // set.
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + daemon.Socket()).c_str(), 1);
  TSpeechEventQueue queue;
  test::TRecordingClient client;
  TMultiSapiEngines engines(TSpeechFamilies{nullptr, std::make_unique<TSpeechdFamily>()}, queue,
                            {20000ms, 20000ms});
  ASSERT_TRUE(queue.RunUntil([&] { return engines.Probed(); }, 30s));
  if (!engines.Available(efSapi5))
    GTEST_SKIP() << "speech-dispatcher cannot speak here: " << engines.ProbeError(efSapi5);
  ASSERT_FALSE(engines.Sapi5Voices().empty());
  engines.SetEngineName(engines.Sapi5Voices().front());
  engines.Hook(&client);
  engines.Speak(u"one <two> three");
  ASSERT_TRUE(queue.RunUntil([&] { return !client.Done.empty(); }, 30s));
  EXPECT_EQ(client.Done, (std::vector<std::string>{""}));
  EXPECT_EQ(client.Positions.front(), 0);
  EXPECT_TRUE(std::is_sorted(client.Positions.begin(), client.Positions.end()));
}

}  // namespace
}  // namespace quenby
