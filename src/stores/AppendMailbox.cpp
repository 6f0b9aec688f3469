#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "stores/MailboxScan.h"
#include "stores/UnixMesgItems.h"

namespace quenby {

namespace {

// Closed however the constructor of its owner ends.
struct TFd {
  int Fd = -1;
  TFd() = default;
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

class TAppendFile {
 public:
  TAppendFile(const std::string& path, TWriteFunction write)
      : Path_(path), Write_(std::move(write)) {
    // Non-blocking: a FIFO at the path is refused below instead of waited on.
    File_.Fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (File_.Fd < 0) Fail(TStreamErrorKind::CannotOpen, "open");
    struct stat st {};
    if (::fstat(File_.Fd, &st) != 0) Fail(TStreamErrorKind::CannotOpen, "stat");
    if (!S_ISREG(st.st_mode)) Fail(TStreamErrorKind::CannotOpen, "not a regular file", false);
    // Mail programs that deliver into the file take this lock too; one
    // holding it now is never waited for on the GUI thread.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(File_.Fd, F_OFD_SETLK, &lock) != 0) Fail(TStreamErrorKind::CannotOpen, "lock");
    Size_ = st.st_size;
  }
  std::int64_t Size() const { return Size_; }

  // Whether the file's last line has its line end (an empty file has no line).
  bool EndsWithLineEnd() {
    if (Size_ == 0) return true;
    char last = 0;
    if (::pread(File_.Fd, &last, 1, Size_ - 1) != 1) Fail(TStreamErrorKind::Read, "read");
    return last == '\n' || last == '\r';
  }

  // Writes bytes after the old end and flushes them to the disk; on any
  // failure the file is cut back to its old size first.
  void Append(std::string_view bytes) {
    if (::lseek(File_.Fd, Size_, SEEK_SET) != Size_) Fail(TStreamErrorKind::Write, "seek");
    for (std::size_t done = 0; done < bytes.size();) {
      const std::int64_t n =
          Write_(File_.Fd, bytes.data() + done, static_cast<std::int64_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        Undo("write");
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(File_.Fd) != 0) Undo("flush");
  }

 private:
  [[noreturn]] void Undo(const char* step) {
    const int error = errno;
    if (::ftruncate(File_.Fd, Size_) == 0) ::fsync(File_.Fd);
    errno = error;
    Fail(TStreamErrorKind::Write, step);
  }
  [[noreturn]] void Fail(TStreamErrorKind kind, const char* step, bool withErrno = true) const {
    throw EStreamError(kind, Path_,
                       withErrno ? std::string(step) + ": " + std::strerror(errno) : step);
  }

  const std::string& Path_;
  TWriteFunction Write_;
  TFd File_;
  std::int64_t Size_ = 0;
};

std::int64_t PlainWrite(int fd, const char* data, std::int64_t size) {
  return ::write(fd, data, static_cast<std::size_t>(size));
}

}  // namespace

TMailboxAppend AppendToMailbox(const std::string& path, std::string_view separatorLine,
                               std::string_view text, const TWriteFunction& write) {
  TAppendFile file(path, write ? write : TWriteFunction(PlainWrite));
  TMailboxAppend appended;
  std::string out;
  if (!file.EndsWithLineEnd()) out = "\r\n";
  appended.Offset = file.Size() + static_cast<std::int64_t>(out.size());
  out.append(separatorLine).append("\r\n");
  AppendMailboxText(text, out);
  file.Append(out);
  appended.Bytes = out.substr(static_cast<std::size_t>(appended.Offset - file.Size()));
  return appended;
}

}  // namespace quenby
