/*
 * Takes an exclusive flock on the file named by appending "-update" to the index file, retrying
 * every 20 ms so that a stop can end the wait; the destructor closes the descriptor, which
 * releases the lock.
 */
#include "search/UpdateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Errors.h"

namespace quenby {

TIndexUpdateLock::TIndexUpdateLock(const std::string& indexFile,
                                   const std::function<bool()>& stopped) {
  const std::string path = indexFile + "-update";
  Fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (Fd_ < 0) throw EStreamError(TStreamErrorKind::CannotCreate, path, std::strerror(errno));
  // Polled, not blocking: a stop must end the wait.
  while (::flock(Fd_, LOCK_EX | LOCK_NB) != 0) {
    // EINTR is retried like a busy lock; any other error closes the file and raises.
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int error = errno;
      ::close(Fd_);
      throw EStreamError(TStreamErrorKind::CannotOpen, path, std::strerror(error));
    }
    try {
      // A stop returns with Held_ false; the file stays open until destruction.
      if (stopped && stopped()) return;
    } catch (...) {
      ::close(Fd_);
      throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Held_ = true;
}

TIndexUpdateLock::~TIndexUpdateLock() {
  ::close(Fd_);  // releases the lock
}

}  // namespace quenby
