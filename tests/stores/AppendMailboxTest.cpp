// Appending messages to a mailbox file: only new bytes after the old end,
// read back as the next messages; a failure leaves the file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "TempDir.h"
#include "platform/Errors.h"
#include "stores/UnixMesgItems.h"

namespace quenby::test {
namespace {

// A fixed separator line, so each case can check where it lands in the file.
constexpr char kSeparator[] = "From ana@example.org Tue Mar  5 14:03:07 2002";

// Texts in file order, and their keys (the separators' offsets).
std::vector<std::pair<std::int64_t, std::string>> ReadBack(const std::string& path) {
  // Keys are parsed as 64-bit offsets and the pairs sorted by them, so the result follows file
  // order whatever order the list holds.
  TMemMesgItems items;
  LoadMailbox(items, path);
  std::vector<std::pair<std::int64_t, std::string>> texts;
  for (std::int32_t i = 0; i < items.Count(); ++i)
    texts.emplace_back(std::stoll(items.ItemAt(i)->GetKey()),
                       static_cast<TMemMesgItem*>(items.ItemAt(i))->Stream.ToString());
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Each old file gets two appends. When the old text lacks a final line end, the gap "\r\n" comes
// first. For "last line without its end" the old text is 52 bytes, so first.Offset is 54.
TEST(AppendMailbox, NewMessagesFollowTheOldBytesAndReadBackInOrder) {
  struct TCase {
    const char* Name;
    std::string Old;
    std::size_t OldMessages;
    const char* Gap;  // what is written before the first separator
  };
  const TCase cases[] = {
      {"empty file", "", 0, ""},
      {"ends with an empty line",
       "From a Mon Jan  1 00:00:00 2001\r\nSubject: old\r\n\r\nx\r\n\r\n", 1, ""},
      {"last line without its end", "From a Mon Jan  1 00:00:00 2001\nSubject: old\n\nno end", 1,
       "\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir / "box.mbox";
    WriteAll(path, c.Old);
    const TMailboxAppend first =
        AppendToMailbox(path, kSeparator, "Subject: one\r\n\r\nhi\r\n\r\nFrom the body\r\n");
    const TMailboxAppend second = AppendToMailbox(path, "From  Tue Mar  5 14:03:07 2002",
                                                  "Subject: two\n\nno final line end");
    const std::string file = ReadAll(path);
    EXPECT_EQ(file.substr(0, c.Old.size()), c.Old);
    EXPECT_EQ(first.Offset, static_cast<std::int64_t>(c.Old.size() + std::strlen(c.Gap)));
    // The returned Bytes hold everything after the gap and nothing else, so the gap is not part of
    // them.
    EXPECT_EQ(file.substr(static_cast<std::size_t>(first.Offset)), first.Bytes + second.Bytes);
    EXPECT_EQ(first.Bytes.rfind(kSeparator, 0), 0u);

    const auto texts = ReadBack(path);
    ASSERT_EQ(texts.size(), c.OldMessages + 2);
    // Reading back, the body line "From the body" gains a ">" and the text ends with a blank line.
    // The LF-only second message comes back with CRLF and a completed last line.
    EXPECT_EQ(texts[c.OldMessages],
              std::make_pair(first.Offset,
                             std::string("Subject: one\r\n\r\nhi\r\n\r\n>From the body\r\n\r\n")));
    EXPECT_EQ(texts[c.OldMessages + 1],
              std::make_pair(second.Offset,
                             std::string("Subject: two\r\n\r\nno final line end\r\n\r\n")));
  }
}

// Writes the first bytes, then fails as a full disk does.
TWriteFunction FailingAfter(std::int64_t bytes) {
  // Shared, so every copy of the returned function counts down the same budget.
  auto left = std::make_shared<std::int64_t>(bytes);
  return [left](int fd, const char* data, std::int64_t size) -> std::int64_t {
    // Once the budget is spent, every later call fails as a full disk does, with ENOSPC.
    // FailingAfter(0) fails on the first call.
    if (*left == 0) {
      errno = ENOSPC;
      return -1;
    }
    // Writes at most what is left, so FailingAfter(7) stores 7 bytes before failing.
    const auto n = ::write(fd, data, static_cast<std::size_t>(std::min(size, *left)));
    if (n > 0) *left -= n;
    return n;
  };
}

// Each failure must throw EStreamError with the right kind and the mailbox path, and leave the old
// bytes exactly as they were.
TEST(AppendMailbox, AFailureLeavesTheFileAsItWasAndNamesIt) {
  const std::string old = "From a Mon Jan  1 00:00:00 2001\r\nSubject: old\r\n\r\nx\r\n\r\n";
  struct TCase {
    const char* Name;
    std::function<void(const std::string& path)> Arrange;
    TWriteFunction Write;
    TStreamErrorKind Kind;
    bool PermissionCheck = false;  // root writes a read-only file all the same
  };
  // Declared outside the cases so the loop can close the lock after each case.
  int lockFd = -1;
  const TCase cases[] = {
      {"disk full part-way", {}, FailingAfter(7), TStreamErrorKind::Write},
      {"nothing written", {}, FailingAfter(0), TStreamErrorKind::Write},
      {"read-only file",
       [](const std::string& path) { ::chmod(path.c_str(), 0444); },
       {},
       TStreamErrorKind::CannotOpen,
       true},
      {"locked by another program",
       [&](const std::string& path) {
         // An open-file-description lock conflicts even with another open of the same file in this
         // process, so the append sees the file as locked.
         lockFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
         struct flock lock {};
         lock.l_type = F_WRLCK;
         lock.l_whence = SEEK_SET;
         ASSERT_EQ(::fcntl(lockFd, F_OFD_SETLK, &lock), 0);
       },
       {},
       TStreamErrorKind::CannotOpen},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Skipped for root, which can write the read-only file anyway.
    if (c.PermissionCheck && ::geteuid() == 0) continue;
    TTempDir dir;
    const std::string path = dir / "box.mbox";
    WriteAll(path, old);
    if (c.Arrange) c.Arrange(path);
    try {
      AppendToMailbox(path, kSeparator, "Subject: new\r\n\r\nbody\r\n", c.Write);
      ADD_FAILURE() << "no error";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.Kind(), c.Kind);
      EXPECT_EQ(e.Path(), path);
    }
    EXPECT_EQ(ReadAll(path), old);
    // Closing the descriptor drops the lock before the next case.
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
  }
}

}  // namespace
}  // namespace quenby::test
