/*
 * Implements TReadOnlyFile. Open releases any earlier descriptor before it opens, so one object
 * can be reopened. ReadAt calls pread repeatedly until it has count bytes, reaches the end of the
 * file, or hits an error.
 */
#include "stores/ReadOnlyFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/RegularFile.h"

namespace quenby {

TReadOnlyFile::~TReadOnlyFile() {
  Close();
}

void TReadOnlyFile::Open(const std::string& path) {
  Close();
  struct stat st {};
  const int fd = OpenRegularFile(path, st);
  Fd_ = fd;
  Path_ = path;
  // The state taken at open is what ChangedOnDisk later compares with the path's current state.
  State_ = TFileState::Of(st);
}

void TReadOnlyFile::Close() noexcept {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
}

bool TReadOnlyFile::ChangedOnDisk() const {
  return FileStateOf(Path_) != State_;
}

std::int64_t TReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(Fd_, out + done, static_cast<size_t>(count - done), offset + done);
    // A zero return marks the end of the file, so fewer than count bytes come back.
    if (got == 0) break;
    if (got < 0) {
      // An interrupted call is retried at the same offset, since done is unchanged.
      if (errno == EINTR) continue;
      throw EStreamError(TStreamErrorKind::Read, Path_, std::strerror(errno), offset + done);
    }
    done += got;
  }
  return done;
}

}  // namespace quenby
