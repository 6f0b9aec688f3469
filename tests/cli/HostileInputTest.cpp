// The tool on inputs that are not what they claim: special files, files it
// may not read. Each ends at once with an error that says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "TestNames.h"
#include "ToolRun.h"

namespace quenby::test {
namespace {

struct TSpecialCase {
  std::string Name;
  std::vector<std::string> Args;  // "@" stands for the test's folder
  std::string Path;               // the path named in the error
  std::string Why;
};

class SpecialFileTest : public ::testing::TestWithParam<TSpecialCase> {};

TEST_P(SpecialFileTest, IsRefusedWithItsKind) {
  // A reader that opened these would block on the FIFO or read /dev/zero
  // until memory runs out.
  TTempDir dir;
  for (const char* name : {"pipe", "pipe.mbox", "pipe.dbx"})
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
  const auto resolve = [&](const std::string& arg) {
    return arg.starts_with('@') ? dir.Path() + arg.substr(1) : arg;
  };
  std::vector<std::string> args;
  for (const auto& arg : GetParam().Args) args.push_back(resolve(arg));
  const TRun run = RunQuenby(args);
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "quenby: The file cannot be opened: " + resolve(GetParam().Path) + " (" +
                         GetParam().Why + ")\n");
}

const TSpecialCase kSpecialCases[] = {
    {"ListFifoMailbox", {"list", "@pipe.mbox"}, "@pipe.mbox", "a FIFO, not a regular file"},
    {"ListFifoOfNoKind", {"list", "@pipe"}, "@pipe", "a FIFO, not a regular file"},
    {"ShowFifoFolderFile", {"show", "@pipe.dbx", "1"}, "@pipe.dbx", "a FIFO, not a regular file"},
    {"DbxRecordsOfFifo", {"dbx-records", "@pipe.dbx"}, "@pipe.dbx", "a FIFO, not a regular file"},
    {"ListDevice", {"list", "/dev/zero"}, "/dev/zero", "a device, not a regular file"},
    {"SplitFifo", {"split-digest", "@pipe", "--mbox", "@x"}, "@pipe", "a FIFO, not a regular file"},
    {"SplitDevice",
     {"split-digest", "/dev/zero", "--mbox", "@x"},
     "/dev/zero",
     "a device, not a regular file"},
    {"SplitFolder", {"split-digest", "@", "--mbox", "@x"}, "@", "is a folder"},
    {"ListMissingFile", {"list", "@notes.txt"}, "@notes.txt", "No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(Tool, SpecialFileTest, ::testing::ValuesIn(kSpecialCases), ByName());

}  // namespace
}  // namespace quenby::test
