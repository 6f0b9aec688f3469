/*
 * Whole-buffer transfers over TStream's virtual Read and Write, and a POSIX writer that puts a
 * list of pieces into a created or truncated file.
 */
#include "model/Stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace quenby {

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A zero count never calls Read, so it cannot fail.
  if (count != 0 && Read(buffer, count) != count)
    throw EStreamError(TStreamErrorKind::Read, {}, "short read", Position());
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw EStreamError(TStreamErrorKind::Write, {}, "short write", Position());
}

void SaveToNewFile(const std::string& path, const std::vector<std::string_view>& pieces) {
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EStreamError(TStreamErrorKind::CannotCreate, path, std::strerror(errno));
  std::int64_t done = 0;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      // A return of 0 also fails, so the loop cannot spin; errno is saved before close can change
      // it.
      if (n <= 0) {
        const int error = errno;
        ::close(fd);
        // done is the file offset reached before the failure.
        throw EStreamError(TStreamErrorKind::Write, path, std::strerror(error), done);
      }
      // A partial write leaves the rest of the piece for the next pass.
      piece.remove_prefix(static_cast<std::size_t>(n));
      done += n;
    }
  }
  // close can report a deferred write error, so its result is checked.
  if (::close(fd) != 0) throw EStreamError(TStreamErrorKind::Write, path, std::strerror(errno));
}

}  // namespace quenby
