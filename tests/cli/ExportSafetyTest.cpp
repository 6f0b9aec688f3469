// The export verbs never damage a file they do not write: a target that is
// a source is refused, a link at a target is replaced and not followed, and
// what a message's read skipped is reported alike for --eml and --mbox.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "TempDir.h"
#include "TestNames.h"
#include "ToolRun.h"
#include "cli/Tool.h"
#include "stores/UnixMesgItems.h"

namespace quenby::test {
namespace {

namespace fs = std::filesystem;

const std::string kInbox = std::string(QUENBY_TEST_DATA) + "/dbx/Inbox.dbx";
const std::string kBlockLoop = std::string(QUENBY_TEST_DATA) + "/broken/block-loop.dbx";
const std::string kDigest = std::string(QUENBY_SOURCE_DIR) + "/samples/digest/digest-412.eml";

// Every entry under dir: a file's bytes, a link's target, "folder" or
// "special" (a FIFO).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      entries[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      entries[name] = "folder";
    else if (e.is_regular_file())
      entries[name] = ReadAll(e.path().string());
    else
      entries[name] = "special";
  }
  return entries;
}

struct TSourceCase {
  std::string Name;
  std::function<void(const TTempDir&)> Setup;
  std::vector<std::string> Args;  // "@" stands for the test's folder
  std::string Refused;            // the error's path under the folder, and why
};

void MessageFiles(const TTempDir& dir) {
  fs::create_directory(dir / "in");
  // A .msg and a name in capitals are both written as "x.eml".
  WriteAll(dir / "in/x.eml", "Subject: eml\n\neml\n");
  WriteAll(dir / "in/x.msg", "Subject: msg\n\nmsg\n");
  WriteAll(dir / "in/X.EML", "Subject: upper\n\nupper\n");
  fs::create_directory_symlink("in", dir / "link");
}

void Mailbox(const TTempDir& dir) {
  WriteAll(dir / "a.mbox", "From a@example.org Sat Jan  1 00:00:00 2000\nSubject: a\n\nbody\n");
  fs::create_symlink("a.mbox", dir / "link.mbox");
}

class ExportTargetRefused : public ::testing::TestWithParam<TSourceCase> {};

TEST_P(ExportTargetRefused, BeforeAnythingChanges) {
  TTempDir dir;
  GetParam().Setup(dir);
  const auto before = Snapshot(dir.Path());
  std::vector<std::string> args;
  for (std::string arg : GetParam().Args) {
    if (arg.starts_with("@")) arg = dir.Path() + arg.substr(1);
    args.push_back(arg);
  }
  const TRun run = RunQuenby(args);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err,
            "quenby: The file cannot be created: " + dir.Path() + GetParam().Refused + "\n");
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTargetRefused,
    ::testing::Values(TSourceCase{"MessageFilesIntoTheirFolder",
                                  MessageFiles,
                                  {"export", "@in", "--eml", "@in"},
                                  "in (it is the folder being exported)"},
                      TSourceCase{"MessageFilesThroughALink",
                                  MessageFiles,
                                  {"export", "@in", "--eml", "@link/"},
                                  "link/ (it is the folder being exported)"},
                      TSourceCase{"MailboxOverAMessageFile",
                                  MessageFiles,
                                  {"export", "@in", "--mbox", "@in/X.EML"},
                                  "in/X.EML (it is a file being exported)"},
                      TSourceCase{"MailboxOntoItself",
                                  Mailbox,
                                  {"export", "@a.mbox", "--mbox", "@a.mbox"},
                                  "a.mbox (it is a file being exported)"},
                      TSourceCase{"MailboxThroughALink",
                                  Mailbox,
                                  {"export", "@a.mbox", "--mbox", "@link.mbox"},
                                  "link.mbox (it is a file being exported)"},
                      TSourceCase{"FolderFileOntoItself",
                                  [](const TTempDir& dir) { fs::copy_file(kInbox, dir / "x.dbx"); },
                                  {"export", "@x.dbx", "--mbox", "@x.dbx"},
                                  "x.dbx (it is a file being exported)"},
                      TSourceCase{
                          "DigestOntoItself",
                          [](const TTempDir& dir) { fs::copy_file(kDigest, dir / "d.eml"); },
                          {"split-digest", "@d.eml", "--mbox", "@d.eml"},
                          "d.eml (it is a file being exported)"},
                      TSourceCase{"DigestPartOverTheDigest",
                                  [](const TTempDir& dir) {
                                    fs::create_directory(dir / "parts");
                                    fs::copy_file(kDigest, dir / "parts/1.eml");
                                  },
                                  {"split-digest", "@parts/1.eml", "--eml", "@parts"},
                                  "parts/1.eml (it is a file being exported)"},
                      // The rename would replace a FIFO or a device with the mailbox.
                      TSourceCase{"MailboxOverAFifo",
                                  [](const TTempDir& dir) {
                                    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
                                  },
                                  {"export", kInbox, "--mbox", "@pipe"},
                                  "pipe (not a regular file)"}),
    ByName());

TEST(ExportTargets, ALinkIsReplacedNeverWrittenThrough) {
  TTempDir dir;
  WriteAll(dir / "victim", "precious");
  fs::create_directory(dir / "out");
  const std::string name = "Welcome to Outlook Express 62.eml";
  fs::create_symlink("../victim", dir / ("out/" + name));
  fs::create_symlink("victim", dir / "box.mbox");
  const mode_t mask = ::umask(027);
  const TRun eml = RunQuenby({"export", kInbox, "--eml", dir / "out"});
  const TRun mbox = RunQuenby({"export", kInbox, "--mbox", dir / "box.mbox"});
  ::umask(mask);
  ASSERT_EQ(eml.Code, 0) << eml.Err;
  ASSERT_EQ(mbox.Code, 0) << mbox.Err;
  EXPECT_EQ(ReadAll(dir / "victim"), "precious");
  // Only the message, no temporary file left; created with the umask's mode.
  EXPECT_EQ(Snapshot(dir / "out"),
            (std::map<std::string, std::string>{{name, RunQuenby({"show", kInbox, "2"}).Out}}));
  EXPECT_EQ(fs::status(dir / ("out/" + name)).permissions(), fs::perms(0640));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "box.mbox")));
  TMemMesgItems items;
  LoadMailbox(items, dir / "box.mbox");
  EXPECT_EQ(items.Count(), 1);
}

TEST(ExportTargets, WhatAReadSkippedIsReportedAlikeForBothForms) {
  // The text block chain of message 2 loops: the text read up to the loop
  // is written, with a warning naming the file, the offset and the key, and
  // the exit status says that something was lost.
  TTempDir dir;
  const TRun eml = RunQuenby({"export", kBlockLoop, "--eml", dir / "out"});
  const TRun mbox = RunQuenby({"export", kBlockLoop, "--mbox", dir / "out.mbox"});
  const std::string warning = "quenby: warning: " + kBlockLoop +
                              " at offset 60116 (message 2): text block chain comes back to a "
                              "block already read\n";
  EXPECT_EQ(eml.Err, warning);
  EXPECT_EQ(mbox.Err, warning);
  EXPECT_EQ(eml.Code, cli::kExitLost);
  EXPECT_EQ(mbox.Code, cli::kExitLost);
}

}  // namespace
}  // namespace quenby::test
