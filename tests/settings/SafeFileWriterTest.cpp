// The safe rewrite of whole files: on real files in a temporary folder,
// with the write failing part way where a test needs it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>

#include "TempDir.h"
#include "TestNames.h"
#include "platform/Errors.h"
#include "settings/IniFile.h"
#include "settings/IniFiler.h"
#include "settings/SafeFileWriter.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;
using test::FileNames;
using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SafeFileWriter, BackupNames) {
  EXPECT_EQ(BackupFileName("/x/options.ini"), "/x/options.~ini");
  EXPECT_EQ(BackupFileName("/x.d/README"), "/x.d/README.~");
  EXPECT_EQ(BackupFileName("/x/.hidden"), "/x/.hidden.~");
}

// A write that fails after n bytes leaves the old file whole, no temporary
// file behind, and raises the INI error.
TEST(SafeFileWriter, AFailedWriteKeepsTheOldFile) {
  TTempDir dir;
  const std::string path = dir / "options.ini";
  {
    TIniFile file(path);
    file.WriteString("Options", "Old", std::string(300, 'o'));
    file.UpdateFile();
  }
  const std::string old = ReadAll(path);
  // The backup is made only after the new text is safely written: a failed
  // save leaves an older backup as it was.
  WriteAll(dir / "options.~ini", "older");
  for (const std::int64_t failAfter : {0, 1, 100, 4096, 8191}) {
    TIniFile file(path);
    file.WriteString("Options", "New", std::string(10000, 'n'));
    std::int64_t written = 0;
    file.SetWriteFunction([&](int fd, const char* data, std::int64_t size) -> std::int64_t {
      if (written >= failAfter) {
        errno = ENOSPC;
        return -1;
      }
      const std::int64_t n =
          ::write(fd, data, static_cast<std::size_t>(std::min(size, failAfter - written)));
      written += n;
      return n;
    });
    try {
      file.UpdateFile();
      FAIL() << "no error after " << failAfter;
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Kind(), TStreamErrorKind::IniFile);
      EXPECT_EQ(e.Path(), path);
    }
    EXPECT_EQ(ReadAll(path), old) << failAfter;
    EXPECT_EQ(ReadAll(dir / "options.~ini"), "older") << failAfter;
    EXPECT_TRUE(file.Modified());
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"options.ini", "options.~ini"}));
}

// A streamed text reaches the file in pieces no larger than the buffer, so
// it is never held whole; a producer that fails after some of it was written
// leaves the old file as it was and no temporary file.
TEST(SafeFileWriter, AStreamedTextIsWrittenInPiecesAndAFailedOneKeepsTheOldFile) {
  TTempDir dir;
  const std::string path = dir / "out.mbox";
  WriteAll(path, "old");
  const std::string piece(1000, 'p');
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += piece;
  std::int64_t largest = 0;
  TSafeWriteOptions options;
  options.Backup = false;
  options.Write = [&](int fd, const char* data, std::int64_t size) -> std::int64_t {
    largest = std::max(largest, size);
    return ::write(fd, data, static_cast<std::size_t>(size));
  };
  const auto produce = [&](int pieces) {
    return [&piece, pieces](TFileTextSink& sink) {
      for (int i = 0; i < pieces; ++i) sink.Append(piece);
      if (pieces < 3000) throw EStreamError(TStreamErrorKind::Read, "item.eml");
    };
  };
  EXPECT_THROW(SaveFileStreamed(path, produce(2500), options), EStreamError);
  EXPECT_GT(largest, 0);  // the failure came after writes
  EXPECT_EQ(ReadAll(path), "old");
  SaveFileStreamed(path, produce(3000), options);
  EXPECT_EQ(ReadAll(path), expected);
  EXPECT_LE(largest, std::int64_t{1} << 20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SafeFileWriter, TheBackupHoldsThePreviousText) {
  TTempDir dir;
  const std::string path = dir / "atcdict.txt";
  WriteAll(path, "first");
  SaveFileWhole(path, "second");
  SaveFileWhole(path, "third");
  EXPECT_EQ(ReadAll(path), "third");
  EXPECT_EQ(ReadAll(dir / "atcdict.~txt"), "second");
  EXPECT_THROW(SaveFileWhole(dir / "missing/folder.txt", "x"), EStreamError);
}

// A backup that cannot be made (here a folder holds its name) stops the
// save with an error naming it; the old file and the folder stay as they
// were.
TEST(SafeFileWriter, ABackupThatCannotBeMadeIsReported) {
  TTempDir dir;
  const std::string path = dir / "options.ini";
  WriteAll(path, "old");
  fs::create_directory(dir / "options.~ini");
  WriteAll(dir / "options.~ini/kept", "x");
  try {
    SaveFileWhole(path, "new");
    FAIL() << "the save reported success";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_NE(e.Detail().find("options.~ini"), std::string::npos) << e.Detail();
  }
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"options.ini", "options.~ini"}));
}

// options.ini that cannot be read (here a pipe stands in its place) does
// not stop a save that replaces it whole; the save makes it a file again.
TEST(SafeFileWriter, AnUnreadableFileDoesNotStopTheNextSave) {
  TTempDir dir;
  const std::string path = dir / "options.ini";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_THROW(TIniFiler{path}, EStreamError);  // reading it still reports
  TIniFiler filer(path, TIniFilerMode::Rewrite);
  filer.IniFile().WriteString("Options", "Key", "value");
  filer.UpdateFile();
  EXPECT_EQ(TIniFile(path).ReadString("Options", "Key"), "value");
  EXPECT_TRUE(fs::is_fifo(dir / "options.~ini"));
}

// A symbolic link at options.ini (also a chain of them, also one whose
// file is missing) stays a link; the file it leads to is replaced, its
// backup beside it.
TEST(SafeFileWriter, ALinkedSettingsFileIsReplacedAndTheLinkKept) {
  TTempDir dir;
  fs::create_directory(dir / "real");
  WriteAll(dir / "real/options.ini", "[Options]\nKey=old\n");
  fs::create_symlink("real/options.ini", dir / "middle.ini");
  fs::create_symlink(dir / "middle.ini", dir / "options.ini");
  fs::create_symlink("missing.txt", dir / "real/atcdict.txt");
  TIniFile file(dir / "options.ini");
  file.WriteString("Options", "Key", "new");
  file.UpdateFile();
  TSafeWriteOptions keep;
  keep.KeepLink = true;
  SaveFileWhole(dir / "real/atcdict.txt", "made", keep);
  EXPECT_TRUE(fs::is_symlink(dir / "options.ini"));
  EXPECT_TRUE(fs::is_symlink(dir / "middle.ini"));
  EXPECT_TRUE(fs::is_symlink(dir / "real/atcdict.txt"));
  EXPECT_EQ(TIniFile(dir / "real/options.ini").ReadString("Options", "Key"), "new");
  EXPECT_EQ(ReadAll(dir / "real/options.~ini"), "[Options]\nKey=old\n");
  EXPECT_EQ(ReadAll(dir / "real/missing.txt"), "made");
  EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"middle.ini", "options.ini", "real"}));
}

struct TModeCase {
  std::string Name;
  mode_t Umask;
  int OldMode;  // -1: no old file
  mode_t Expected;
};

class SafeFileWriterMode : public ::testing::TestWithParam<TModeCase> {};

// A new file gets 0666 less the umask, as any program's new file; a
// replaced one keeps its mode, but always readable and writable by its
// owner, so that the program can read back what it wrote.
TEST_P(SafeFileWriterMode, NewFilesGetTheUsualModeAndOldOnesKeepTheirs) {
  const TModeCase& c = GetParam();
  TTempDir dir;
  const std::string path = dir / "atcdict.txt";
  if (c.OldMode >= 0) {
    WriteAll(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.OldMode)), 0);
  }
  const mode_t oldUmask = ::umask(c.Umask);
  SaveFileWhole(path, "new");
  ::umask(oldUmask);
  EXPECT_EQ(ModeOf(path), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeFileWriterMode,
                         ::testing::Values(TModeCase{"NewUsualUmask", 022, -1, 0644},
                                           TModeCase{"NewGroupWritable", 002, -1, 0664},
                                           TModeCase{"NewPrivate", 077, -1, 0600},
                                           TModeCase{"OldKeepsItsMode", 022, 0640, 0640},
                                           TModeCase{"OldUnreadableBecomesOwnerReadable", 022, 0,
                                                     0600}),
                         test::ByName());

}  // namespace
}  // namespace quenby
