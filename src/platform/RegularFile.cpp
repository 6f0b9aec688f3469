/*
 * Opens a file read-only, refuses anything that is not a regular file, and reads it whole up to
 * the size fstat gave at open. ReadRegularFile builds on OpenRegularFile and closes the descriptor
 * on every exit.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace quenby {

namespace {

const char* NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EStreamError(TStreamErrorKind::CannotOpen, path, std::strerror(errno));
  if (::fstat(fd, &info) != 0) {
    // errno is kept before close, which may change it.
    const int error = errno;
    ::close(fd);
    throw EStreamError(TStreamErrorKind::CannotOpen, path, std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw EStreamError(TStreamErrorKind::CannotOpen, path, NotRegular(info.st_mode));
  }
  return fd;
}

std::string ReadRegularFile(const std::string& path) {
  struct stat info {};
  // Closes the descriptor on every way out, including a raised read error.
  const struct TDescriptor {
    int Fd;
    ~TDescriptor() { ::close(Fd); }
  } file{OpenRegularFile(path, info)};
  // A file reported as 0 bytes gives an empty string without a single read.
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The read is at an explicit offset and loops, because one read may return fewer bytes than
    // asked.
    const ssize_t got = ::pread(file.Fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (got == 0) break;  // the file shrank meanwhile
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EStreamError(TStreamErrorKind::Read, path, std::strerror(errno),
                         static_cast<std::int64_t>(done));
    }
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace quenby
