// Only regular files are read, and a file that is not one is refused at
// once with what it is: a FIFO without a writer must not block the open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "TestNames.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"

namespace quenby::test {
namespace {

struct TRefusal {
  std::string Name;
  std::string Path;  // relative to the test's folder unless absolute
  std::string Detail;
};

class RegularFileRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(RegularFileRefusal, NamesThePathAndTheReason) {
  TTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string path =
      GetParam().Path.starts_with('/') ? GetParam().Path : dir / GetParam().Path;
  try {
    ReadRegularFile(path);
    FAIL() << "read " << path;
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Kind(), TStreamErrorKind::CannotOpen);
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Detail(), GetParam().Detail);
  }
}

const TRefusal kRefusals[] = {
    {"Fifo", "pipe", "a FIFO, not a regular file"},
    {"EndlessDevice", "/dev/zero", "a device, not a regular file"},
    {"Folder", ".", "is a folder"},
    {"Missing", "gone.eml", "No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(RegularFile, RegularFileRefusal, ::testing::ValuesIn(kRefusals), ByName());

TEST(RegularFile, ReadsTheWholeFile) {
  TTempDir dir;
  const std::string bytes = "Subject: x\r\n\r\n" + std::string(70000, 'b');
  WriteAll(dir / "m.eml", bytes);
  EXPECT_EQ(ReadRegularFile(dir / "m.eml"), bytes);
}

}  // namespace
}  // namespace quenby::test
