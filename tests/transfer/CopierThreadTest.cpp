// The copier's worker with its questions answered by this test's thread,
// which plays the GUI thread: real files in temporary folders.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeTrash.h"
#include "TempDir.h"
#include "settings/GlobStrings.h"
#include "transfer/DropCopiers.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::FileNames;
using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

// Receives the worker's posts like the dialog does and answers its
// questions from a script, recording on which thread they were asked.
class THost : public ICopierHost {
 public:
  // Every post becomes one queued character: 'c' for a call waiting to run, 'u' for an update and
  // 'f' for the end.
  void PostCall() override { Post('c'); }
  void PostUpdate() override { Post('u'); }
  void PostFinished() override { Post('f'); }

  // Records the target and whether it was asked on a thread other than the one that built the
  // host, then gives the scripted answer.
  TOverwriteAnswer AskOverwrite(const std::string& target) override {
    Asked.push_back(target);
    AskedOnWorker |= std::this_thread::get_id() != Gui;
    return Overwrite;
  }
  TErrorAnswer AskError(const std::u16string& text) override {
    Errors.push_back(text);
    AskedOnWorker |= std::this_thread::get_id() != Gui;
    return Error;
  }
  void Refuse(const std::u16string& text, const std::string&) override { Refusals.push_back(text); }

  // The GUI thread's loop: false when the worker never finished.
  bool Run(TCopierThread& thread, const std::function<bool(char)>& onEvent = {}) {
    // Waits up to ten seconds for each event. A timeout returns false, so a worker that never
    // finishes fails the test instead of hanging it.
    for (;;) {
      std::unique_lock lock(Mutex_);
      if (!Posted_.wait_for(lock, 10s, [&] { return !Events_.empty(); })) return false;
      const char event = Events_.front();
      Events_.pop_front();
      // The lock is released before handling the event, so the worker can post again while a call
      // runs here.
      lock.unlock();
      // An onEvent that returns false swallows the event before any of the default handling below.
      if (onEvent && !onEvent(event)) continue;
      // Questions reach AskOverwrite or AskError only through this call, which is why they run on
      // the test's thread.
      if (event == 'c') thread.RunPendingCall();
      if (event == 'u')
        if (auto texts = thread.TakeTexts()) Shown.push_back(texts->Name);
      if (event == 'f') break;
    }
    // Finish follows only the 'f' event. The failure test expects the worker's exception to come
    // out of Run.
    thread.Finish();
    return true;
  }

  TOverwriteAnswer Overwrite = TOverwriteAnswer::Yes;
  TErrorAnswer Error = TErrorAnswer::Ignore;
  std::vector<std::string> Asked;
  std::vector<std::u16string> Errors;
  std::vector<std::u16string> Refusals;
  std::vector<std::string> Shown;
  bool AskedOnWorker = false;
  // Set when the fixture builds the host, which happens on the test's own thread.
  const std::thread::id Gui = std::this_thread::get_id();

 private:
  void Post(char event) {
    const std::lock_guard lock(Mutex_);
    Events_.push_back(event);
    Posted_.notify_one();
  }
  std::mutex Mutex_;
  std::condition_variable Posted_;
  std::deque<char> Events_;
};

class CopierThread : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }
  TTempDir Source;
  TTempDir Target;
  THost Host;
};

TEST_F(CopierThread, CopiesInDropOrderAskingOnTheGuiThreadAndShowingEachFile) {
  WriteAll(Source / "a.eml", "first");
  WriteAll(Source / "b.eml", "second");
  WriteAll(Target / "b.eml", "old");
  Host.Overwrite = TOverwriteAnswer::Ignore;
  // Four drops: a plain copy, a missing source, a name already in the target, and the first file
  // again under a new name.
  TDropCopierThread thread({Target.Path(), false, TCopyKind::Copy},
                           {{Source / "a.eml", ""},
                            {Source / "gone.eml", ""},
                            {Source / "b.eml", ""},
                            {Source / "a.eml", "renamed.eml"}});
  thread.Start(Host);
  ASSERT_TRUE(Host.Run(thread));

  // Only b.eml was already there. The Ignore answer leaves its old content in place.
  EXPECT_EQ(Host.Asked, std::vector<std::string>{Target / "b.eml"});
  EXPECT_FALSE(Host.AskedOnWorker);
  EXPECT_EQ(FileNames(Target.Path()), (std::vector<std::string>{"a.eml", "b.eml", "renamed.eml"}));
  EXPECT_EQ(ReadAll(Target / "b.eml"), "old");
  EXPECT_EQ(ReadAll(Target / "renamed.eml"), "first");
  ASSERT_FALSE(Host.Shown.empty());
  EXPECT_EQ(Host.Shown.front(), "a.eml");
  EXPECT_EQ(thread.Counters().Done.load(), 5);
}

TEST_F(CopierThread, ABreakAnswersAPendingQuestionWithCancelAndLeavesTheTargets) {
  WriteAll(Source / "a.eml", "new");
  WriteAll(Source / "b.eml", "new");
  WriteAll(Target / "a.eml", "old");
  TDropCopierThread thread({Target.Path(), false, TCopyKind::Copy},
                           {{Source / "a.eml", ""}, {Source / "b.eml", ""}});
  thread.Start(Host);
  // The question is never answered: the user cancels while it is on its way.
  ASSERT_TRUE(Host.Run(thread, [&](char event) {
    // The break is requested before the pending call can run. The question is therefore never
    // asked, and no file is copied.
    if (event != 'c') return true;
    thread.RequestBreak();
    thread.RunPendingCall();  // too late: nothing left to run
    return false;
  }));
  EXPECT_TRUE(Host.Asked.empty());
  EXPECT_EQ(FileNames(Target.Path()), std::vector<std::string>{"a.eml"});
  EXPECT_EQ(ReadAll(Target / "a.eml"), "old");
}

TEST_F(CopierThread, AFailureOtherThanACancelReachesTheGuiThreadAtTheEnd) {
  // Built with empty settings and a body that throws at once.
  TCopierThread failing({}, [](TCopierThread&) { throw std::runtime_error("boom"); });
  failing.Start(Host);
  EXPECT_THROW(Host.Run(failing), std::runtime_error);
}

// The dropped files of an import: what the store is handed, in order.
TEST_F(CopierThread, ImportsMessageFilesOnTheGuiThreadFollowingLinks) {
  test::TFakeTrash trash;
  test::TTrashInstalled installed(trash);
  WriteAll(Source / "one.eml", "Subject: one\r\n\r\n1");
  WriteAll(Source / "two.EML", "Subject: two\r\n\r\n2");
  std::filesystem::create_symlink(Source / "two.EML", Source / "two.lnk");
  WriteAll(Source / "notes.txt", "not a message");
  // Content that begins with these eight fixed bytes is refused with a question, whereas three.msg
  // is plain text and reaches the store.
  WriteAll(Source / "outlook.msg", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "cfb");
  WriteAll(Source / "three.msg", "Subject: three\r\n\r\n3");

  std::vector<std::string> imported;
  bool onWorker = false;
  // A move with no target folder. Each accepted file is handed to this callback as a stream.
  TDropCopierThreadToStream thread(
      {{}, false, TCopyKind::Move},
      {Source / "one.eml", Source / "two.lnk", Source / "notes.txt", Source / "outlook.msg",
       Source / "three.msg", Source / "missing.eml"},
      [&](TStream& stream) {
        onWorker |= std::this_thread::get_id() != Host.Gui;
        std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
        stream.ReadBuffer(bytes.data(), stream.Size());
        // A throw from the store becomes an error question. The Ignore answer moves the drop on to
        // the next file.
        if (bytes.find("three") != std::string::npos) throw std::runtime_error("store full");
        // Skips the 9 bytes of "Subject: " and keeps the next three, such as "one".
        imported.push_back(bytes.substr(9, 3));
      });
  thread.Start(Host);
  ASSERT_TRUE(Host.Run(thread));

  EXPECT_FALSE(onWorker);
  // notes.txt is skipped without any question, and so is missing.eml, since only two errors are
  // asked about.
  EXPECT_EQ(imported, (std::vector<std::string>{"one", "two"}));
  // The compound .msg and the store's refusal were asked about (Ignore).
  ASSERT_EQ(Host.Errors.size(), 2u);
  EXPECT_NE(Host.Errors[0].find(u"outlook.msg"), std::u16string::npos);
  EXPECT_NE(Host.Errors[1].find(u"store full"), std::u16string::npos);
  // The move trashes what was imported, the link's target and not the link.
  EXPECT_EQ(trash.Trashed, (std::vector<std::string>{Source / "one.eml", Source / "two.EML"}));
  // The files still in the source are those that were skipped, failed or refused, together with
  // the link itself.
  EXPECT_EQ(FileNames(Source.Path()),
            (std::vector<std::string>{"notes.txt", "outlook.msg", "three.msg", "two.lnk"}));
}

}  // namespace
}  // namespace quenby
