// The copier of dropped files on real files in temporary folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "settings/GlobStrings.h"
#include "settings/WideText.h"
#include "transfer/FileCopier.h"

namespace quenby {
namespace {

namespace fs = std::filesystem;
using test::FileNames;
using test::ReadAll;
using test::TTempDir;
using test::WriteAll;

// Enough to take several 128 KiB blocks, in a pattern a lost or repeated
// block would change.
std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // The 7-step term alone would repeat every 256 bytes, because 7 is odd. The i / 4099 term shifts
  // the pattern every 4,099 bytes, so a block written at the wrong offset differs from the source.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 4099);
  return bytes;
}

// Reads as the system does, but the second read fails.
TReadFunction FailingSecondRead() {
  // The init-capture gives each returned reader its own counter, and mutable lets calls advance
  // it. The second call fails with EIO the way ::read reports an error. A later call, such as
  // after Retry, reads normally again.
  return [reads = 0](int fd, char* data, std::size_t size) mutable -> ssize_t {
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, data, size);
  };
}

// Scripted answers and what was asked.
struct TScript {
  // Defaults to Yes, so tests that are not about conflicts need no setup.
  TOverwriteAnswer Overwrite = TOverwriteAnswer::Yes;
  // Each question takes the next scripted answer; once they run out, it gets Cancel.
  std::vector<TErrorAnswer> Errors;  // one per question, then Cancel
  std::vector<std::string> OverwriteAsked;
  std::vector<std::u16string> ErrorsAsked;
  std::vector<std::u16string> Refusals;
  TReadFunction Read;

  TCopierCalls Calls() {
    TCopierCalls calls;
    // Every hook captures this, so the TScript must outlive any copier built from these calls.
    // Each test declares its script before its copier.
    calls.AskOverwrite = [this](const std::string& target) {
      OverwriteAsked.push_back(target);
      return Overwrite;
    };
    calls.AskError = [this](const std::u16string& text) {
      ErrorsAsked.push_back(text);
      // A zero-based index of this question. With one scripted answer, the second question has n =
      // 1 and gets Cancel.
      const std::size_t n = ErrorsAsked.size() - 1;
      return n < Errors.size() ? Errors[n] : TErrorAnswer::Cancel;
    };
    calls.Refuse = [this](const std::u16string& text, const std::string&) {
      Refusals.push_back(text);
    };
    // Read is copied into the calls now. A test must set Script.Read before it builds its copier;
    // an empty Read leaves the choice to TCopierCalls.
    calls.Read = Read;
    return calls;
  }
};

class FileCopier : public ::testing::Test {
 protected:
  // Loads the English texts once for the suite. The error and refusal texts compared below come
  // from them.
  static void SetUpTestSuite() { LoadLanguage(QUENBY_SOURCE_DIR "/lang/english.ini"); }

  TTempDir Source;
  TTempDir Target;
  TScript Script;
  // Shared with each copier. Setting it while a file is being copied makes the copier throw
  // EMyBreakThread.
  std::atomic<bool> Break{false};

  TFileCopier Copier(TCopyKind kind = TCopyKind::Copy) {
    // Each call builds a new copier into Target with fresh calls from Script.
    return TFileCopier({Target.Path(), false, kind}, Script.Calls(), Break);
  }
};

TEST_F(FileCopier, CopiesExactBytesModeAndTimesAndLeavesNoTemporaryFile) {
  // Three full 128 KiB blocks and a 17-byte partial one.
  const std::string bytes = Bytes(3 * 128 * 1024 + 17, 'a');
  WriteAll(Source / "big.eml", bytes);
  ::chmod((Source / "big.eml").c_str(), 0640);
  // Access time 1,000,000,000 s and modification time 1,100,000,000 s plus 500 ns. The values
  // differ, so a swapped pair would show.
  const timespec times[2] = {{1'000'000'000, 0}, {1'100'000'000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Source / "big.eml").c_str(), times, 0), 0);

  auto copier = Copier();
  EXPECT_EQ(copier.CopyDroppedFile(Source / "big.eml"), TFileResult::Copied);

  // Times first: reading the copy moves its access time.
  struct stat st {};
  ASSERT_EQ(::stat((Target / "big.eml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
  EXPECT_EQ(ReadAll(Target / "big.eml"), bytes);
  // Only the target's own name is present, so no temporary file is left behind.
  EXPECT_EQ(FileNames(Target.Path()), std::vector<std::string>{"big.eml"});
  // 3 × 131,072 + 17 = 393,233 bytes counted.
  EXPECT_EQ(copier.DoneBytes(), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(ReadAll(Source / "big.eml"), bytes);
}

TEST_F(FileCopier, ShortReadsDoNotEndTheCopy) {
  const std::string bytes = Bytes(200'000, 'b');
  WriteAll(Source / "m.eml", bytes);
  // Each read returns at most 1,000 bytes, so the 200,000 bytes take at least 200 reads. A copier
  // that treated a short read as the end would write a truncated file.
  Script.Read = [](int fd, char* data, std::size_t size) {
    return ::read(fd, data, std::min<std::size_t>(size, 1000));
  };
  EXPECT_EQ(Copier().CopyDroppedFile(Source / "m.eml"), TFileResult::Copied);
  EXPECT_EQ(ReadAll(Target / "m.eml"), bytes);
}

TEST_F(FileCopier, OverwriteAnswersOverThreeConflictingFiles) {
  struct TCase {
    const char* Name;
    TOverwriteAnswer Answer;
    std::size_t Asked;
    bool Replaced;
    bool Cancelled;
  };
  // Yes asks for all three files. YesToAll asks once and replaces the rest. Ignore asks for each
  // file and keeps the old ones. Cancel asks once and throws, leaving all three old files.
  const TCase cases[] = {
      {"Yes", TOverwriteAnswer::Yes, 3, true, false},
      {"YesToAll", TOverwriteAnswer::YesToAll, 1, true, false},
      {"Ignore", TOverwriteAnswer::Ignore, 3, false, false},
      {"Cancel", TOverwriteAnswer::Cancel, 1, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir from, to;
    for (const char* name : {"1.eml", "2.eml", "3.eml"}) {
      WriteAll(from / name, std::string("new ") + name);
      WriteAll(to / name, std::string("old ") + name);
    }
    TScript script;
    script.Overwrite = c.Answer;
    TFileCopier copier({to.Path(), false, TCopyKind::Copy}, script.Calls(), Break);
    bool cancelled = false;
    try {
      for (const char* name : {"1.eml", "2.eml", "3.eml"}) {
        const TFileResult result = copier.CopyDroppedFile(from / name);
        EXPECT_EQ(result, c.Replaced ? TFileResult::Copied : TFileResult::Skipped);
      }
    } catch (const EMyBreakThread&) {
      cancelled = true;
    }
    EXPECT_EQ(cancelled, c.Cancelled);
    EXPECT_EQ(script.OverwriteAsked.size(), c.Asked);
    // The question names the full target path, starting with the first file.
    EXPECT_EQ(script.OverwriteAsked.front(), to / "1.eml");
    for (const char* name : {"1.eml", "2.eml", "3.eml"})
      EXPECT_EQ(ReadAll(to / name), (c.Replaced ? "new " : "old ") + std::string(name));
    // Still exactly three names, so neither a replace nor a cancel leaves an extra file.
    EXPECT_EQ(FileNames(to.Path()).size(), 3u);
  }
}

// An agreed overwrite replaces what is at the target's name: a read-only
// file, and a symbolic link itself (never the file it leads to, which may
// lie outside the folder).
TEST_F(FileCopier, AnAgreedOverwriteReplacesTheTargetItself) {
  TTempDir outside;
  WriteAll(outside / "elsewhere", "not to be touched");
  WriteAll(Source / "readonly.eml", "new readonly");
  WriteAll(Source / "link.eml", "new link");
  ::chmod((Source / "readonly.eml").c_str(), 0644);
  WriteAll(Target / "readonly.eml", "old");
  ::chmod((Target / "readonly.eml").c_str(), 0444);
  // The target name is a link to a file outside the folder. After the copy, lstat must find a
  // regular file there with the source's 0644 mode, and the file outside must be unchanged.
  ASSERT_EQ(::symlink((outside / "elsewhere").c_str(), (Target / "link.eml").c_str()), 0);

  auto copier = Copier();
  for (const char* name : {"readonly.eml", "link.eml"}) {
    EXPECT_EQ(copier.CopyDroppedFile(Source / name), TFileResult::Copied) << name;
    struct stat st {};
    ASSERT_EQ(::lstat((Target / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    EXPECT_EQ(ReadAll(Target / name), ReadAll(Source / name));
  }
  EXPECT_EQ(ReadAll(outside / "elsewhere"), "not to be touched");
  // Both conflicts were asked about, one per name.
  EXPECT_EQ(Script.OverwriteAsked.size(), 2u);
}

TEST_F(FileCopier, CancelMidFileKeepsTheOldTargetAndLeavesNoPartialFile) {
  WriteAll(Source / "m.eml", Bytes(1'000'000, 'c'));
  WriteAll(Target / "m.eml", "the user's file");
  int reads = 0;
  // The third read sets Break. The copy must stop there, before a fourth read, while about 8
  // blocks of the 1,000,000 bytes are still unread.
  Script.Read = [&](int fd, char* data, std::size_t size) {
    if (++reads == 3) Break = true;
    return ::read(fd, data, size);
  };
  auto copier = Copier();
  EXPECT_THROW(copier.CopyDroppedFile(Source / "m.eml"), EMyBreakThread);
  EXPECT_EQ(reads, 3);
  // The old target survives a copy stopped part-way, and no other name is left. So the new bytes
  // only take its place once the copy is whole.
  EXPECT_EQ(ReadAll(Target / "m.eml"), "the user's file");
  EXPECT_EQ(FileNames(Target.Path()), std::vector<std::string>{"m.eml"});
}

// A failing source: the question names the kind of error and the file;
// Ignore skips it and Cancel ends the job, neither leaving a partial
// target or touching the old one; Retry copies it whole.
TEST_F(FileCopier, ErrorAnswersOverAFailingSource) {
  struct TCase {
    const char* Name;
    TErrorAnswer Answer;
    bool Copied;
    bool Cancelled;
  };
  const TCase cases[] = {
      {"Retry", TErrorAnswer::Retry, true, false},
      {"Ignore", TErrorAnswer::Ignore, false, false},
      {"Cancel", TErrorAnswer::Cancel, false, true},
  };
  // 400,000 bytes take more than one block, so the failing second read comes in the middle of the
  // file.
  const std::string bytes = Bytes(400'000, 'd');
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir from, to;
    WriteAll(from / "m.eml", bytes);
    WriteAll(to / "m.eml", "old");
    TScript script;
    // One scripted answer for the one expected question; the later size check proves no second
    // question came.
    script.Errors = {c.Answer};
    script.Read = FailingSecondRead();
    TFileCopier copier({to.Path(), true, TCopyKind::Copy}, script.Calls(), Break);
    bool cancelled = false;
    try {
      EXPECT_EQ(copier.CopyDroppedFile(from / "m.eml"),
                c.Copied ? TFileResult::Copied : TFileResult::Skipped);
    } catch (const EMyBreakThread&) {
      cancelled = true;
    }
    EXPECT_EQ(cancelled, c.Cancelled);
    ASSERT_EQ(script.ErrorsAsked.size(), 1u);
    // The text gives the error kind, a CRLF, the source path, and strerror's text in parentheses.
    EXPECT_EQ(Utf16ToUtf8(script.ErrorsAsked[0]),
              "The file cannot be read:\r\n" + (from / "m.eml") + " (" + std::strerror(EIO) + ")");
    // Retry must produce the full bytes. Ignore and Cancel must leave the old target untouched.
    EXPECT_EQ(ReadAll(to / "m.eml"), c.Copied ? bytes : "old");
    EXPECT_EQ(FileNames(to.Path()), std::vector<std::string>{"m.eml"});
    EXPECT_EQ(ReadAll(from / "m.eml"), bytes);
  }
}

TEST_F(FileCopier, UnopenableSourcesAreAskedAboutAndIgnoredLeavingNothing) {
  fs::create_directory(Source / "folder");
  WriteAll(Source / "locked.eml", "secret");
  ::chmod((Source / "locked.eml").c_str(), 0);
  std::vector<std::string> sources = {Source / "folder"};
  // Root can open a mode 0 file, so the locked source is tested only for other users.
  if (::geteuid() != 0) sources.push_back(Source / "locked.eml");  // root reads it anyway
  // One Ignore for each source, so each question gets Ignore and none falls back to Cancel.
  Script.Errors.assign(sources.size(), TErrorAnswer::Ignore);
  auto copier = Copier();
  for (const std::string& source : sources)
    EXPECT_EQ(copier.CopyDroppedFile(source), TFileResult::Skipped) << source;
  ASSERT_EQ(Script.ErrorsAsked.size(), sources.size());
  EXPECT_EQ(Utf16ToUtf8(Script.ErrorsAsked[0]),
            "The file cannot be opened:\r\n" + (Source / "folder") + " (is a folder)");
  EXPECT_TRUE(FileNames(Target.Path()).empty());
}

TEST_F(FileCopier, AFileDroppedOntoItselfIsRefusedOnceAndKept) {
  WriteAll(Source / "1.eml", "one");
  WriteAll(Source / "2.eml", "two");
  // Both kinds, each with a fresh script. The two drops onto their own folder give only one
  // refusal message per copier and ask nothing about overwriting.
  for (const TCopyKind kind : {TCopyKind::Copy, TCopyKind::Move}) {
    TScript script;
    TFileCopier copier({Source.Path(), false, kind}, script.Calls(), Break);
    EXPECT_EQ(copier.CopyDroppedFile(Source / "1.eml"), TFileResult::Refused);
    EXPECT_EQ(copier.CopyDroppedFile(Source / "2.eml"), TFileResult::Refused);
    EXPECT_EQ(script.Refusals,
              std::vector<std::u16string>{u"The files are already in this folder."});
    EXPECT_TRUE(script.OverwriteAsked.empty());
  }
  EXPECT_EQ(ReadAll(Source / "1.eml"), "one");
  EXPECT_EQ(ReadAll(Source / "2.eml"), "two");
  EXPECT_EQ(FileNames(Source.Path()), (std::vector<std::string>{"1.eml", "2.eml"}));
}

TEST_F(FileCopier, AMoveWithinOneFileSystemRenamesOverTheAgreedTarget) {
  WriteAll(Source / "m.eml", "moved");
  WriteAll(Target / "m.eml", "old");
  struct stat before {};
  ASSERT_EQ(::stat((Source / "m.eml").c_str(), &before), 0);

  EXPECT_EQ(Copier(TCopyKind::Move).CopyDroppedFile(Source / "m.eml"), TFileResult::Moved);

  struct stat after {};
  ASSERT_EQ(::stat((Target / "m.eml").c_str(), &after), 0);
  // The same inode shows that the file was renamed into place, not copied.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadAll(Target / "m.eml"), "moved");
  EXPECT_FALSE(fs::exists(Source / "m.eml"));
  // Replacing the old target was agreed to first, with one question.
  EXPECT_EQ(Script.OverwriteAsked.size(), 1u);
}

// A second file system: the memory one when it is not the one the
// temporary folders are on.
class FileCopierAcross : public FileCopier {
 protected:
  // Skips unless /dev/shm exists, is writable and lies on a different device from the target.
  // Without that, no cross-file-system move can be tested.
  void SetUp() override {
    struct stat shm {
    }, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(Target.Path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0)
      GTEST_SKIP() << "no writable /dev/shm on another file system than " << Target.Path();
    std::string pattern = "/dev/shm/quenby-test-XXXXXX";
    // mkdtemp fills the XXXXXX in place in the string's buffer, so pattern then holds the created
    // folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The trailing slash lets tests form paths as Other + name.
    Other = pattern + "/";
  }
  void TearDown() override {
    // Other stays empty when SetUp skipped, so there is nothing to remove.
    if (!Other.empty()) fs::remove_all(Other);
  }
  std::string Other;
};

TEST_F(FileCopierAcross, AMoveCopiesThenDeletesTheSource) {
  const std::string bytes = Bytes(300'000, 'e');
  WriteAll(Other + "m.eml", bytes);
  const timespec times[2] = {{1'000'000'000, 0}, {1'200'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Other + "m.eml").c_str(), times, 0), 0);

  EXPECT_EQ(Copier(TCopyKind::Move).CopyDroppedFile(Other + "m.eml"), TFileResult::Moved);

  EXPECT_EQ(ReadAll(Target / "m.eml"), bytes);
  struct stat st {};
  ASSERT_EQ(::stat((Target / "m.eml").c_str(), &st), 0);
  // Copying across file systems still keeps the modification time.
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_FALSE(fs::exists(Other + "m.eml"));
}

TEST_F(FileCopierAcross, AFailedCopyIgnoredKeepsTheSource) {
  const std::string bytes = Bytes(300'000, 'f');
  WriteAll(Other + "m.eml", bytes);
  Script.Errors = {TErrorAnswer::Ignore};
  Script.Read = FailingSecondRead();
  // A move whose copy fails and is ignored reports Skipped. The source must not be deleted, and
  // nothing is left in the target.
  EXPECT_EQ(Copier(TCopyKind::Move).CopyDroppedFile(Other + "m.eml"), TFileResult::Skipped);
  EXPECT_EQ(Script.ErrorsAsked.size(), 1u);
  EXPECT_EQ(ReadAll(Other + "m.eml"), bytes);
  EXPECT_TRUE(FileNames(Target.Path()).empty());
}

}  // namespace
}  // namespace quenby
