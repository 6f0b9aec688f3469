#include "settings/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/Files.h"

namespace quenby {

namespace {

constexpr int kMaxLinks = 40;  // as the system's own limit on a chain of links

std::int64_t PlainWrite(int fd, const char* data, std::int64_t size) {
  return ::write(fd, data, static_cast<std::size_t>(size));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (it may not exist yet): a
// linked file is replaced where it lies, so that the link stays a link.
std::string FinalTarget(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), PATH_MAX);
    if (n <= 0) return current;
    std::string next(target.data(), static_cast<std::size_t>(n));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  return current;
}

// Makes the rename itself durable; a failure here changes nothing the
// caller could act on, so it is not reported.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new file beside the one it will replace, removed unless renamed.
class TTempFile {
 public:
  explicit TTempFile(const std::string& path) : Name_(path + ".") {
    Fd_ = CreateUniqueFile(Name_);
    Created_ = Fd_ >= 0;  // else Name_ may be another's file
  }
  ~TTempFile() {
    const int error = errno;  // the failure being reported, if any
    if (Fd_ >= 0) ::close(Fd_);
    if (Created_ && !Renamed_) ::unlink(Name_.c_str());
    errno = error;
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  int Fd() const { return Fd_; }
  bool Close() {
    const int fd = Fd_;
    Fd_ = -1;
    return ::close(fd) == 0;
  }
  bool RenameTo(const std::string& path) {
    Renamed_ = ::rename(Name_.c_str(), path.c_str()) == 0;
    return Renamed_;
  }

 private:
  std::string Name_;
  int Fd_ = -1;
  bool Created_ = false;
  bool Renamed_ = false;
};

// Copies the old file into the open descriptor; false with errno set.
bool CopyInto(const std::string& path, int to) {
  const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  std::vector<char> buffer(65536);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t written = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        if (written == 0) errno = EIO;
        ok = false;
      }
      done += written;
    }
    if (!ok) break;
  }
  const int error = errno;
  ::close(from);
  errno = error;
  return ok && ::fsync(to) == 0;
}

// The backup is made only once the new text is safely on disk, and the old
// file is never moved away: it is a hard link to the old file where the
// file system has them (the rename then leaves it holding the old text),
// else a copy. Either is made under a new name and renamed over an older
// backup, so that one of the two backups exists at every moment. Returns
// false with errno set.
bool MakeBackup(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  const std::string backup = BackupFileName(path);
  std::string linked = backup + ".";
  if (CreateUniqueName(linked, [&](const char* name) { return ::link(path.c_str(), name); }) == 0) {
    if (::rename(linked.c_str(), backup.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(linked.c_str());
    errno = error;
    return false;
  }
  TTempFile copy(backup);
  if (copy.Fd() < 0 || ::fchmod(copy.Fd(), st.st_mode & 07777) != 0 || !CopyInto(path, copy.Fd()) ||
      !copy.Close())
    return false;
  return copy.RenameTo(backup);
}

[[noreturn]] void Fail(const std::string& path, const TSafeWriteOptions& options,
                       const std::string& step) {
  throw EStreamError(options.ErrorKind, path, step + ": " + std::strerror(errno));
}

// Pieces gather up to kBufferSize bytes before they go to the file; a piece
// as large goes straight through.
class TBufferedSink final : public TFileTextSink {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  TBufferedSink(int fd, const std::string& path, const TSafeWriteOptions& options)
      : Fd_(fd),
        Path_(path),
        Options_(options),
        Write_(options.Write ? options.Write : TWriteFunction(PlainWrite)) {}

  void Append(std::string_view bytes) override {
    if (Buffer_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize)
      WriteOut(bytes);
    else
      Buffer_.append(bytes);
  }
  void Flush() {
    WriteOut(Buffer_);
    Buffer_.clear();
  }

 private:
  void WriteOut(std::string_view bytes) {
    std::int64_t done = 0;
    const auto size = static_cast<std::int64_t>(bytes.size());
    while (done < size) {
      const std::int64_t n = Write_(Fd_, bytes.data() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        Fail(Path_, Options_, "write");
      }
      done += n;
    }
  }

  int Fd_;
  const std::string& Path_;
  const TSafeWriteOptions& Options_;
  TWriteFunction Write_;
  std::string Buffer_;
};

}  // namespace

void SaveFileWhole(const std::string& path, std::string_view bytes,
                   const TSafeWriteOptions& options) {
  SaveFileStreamed(
      path, [bytes](TFileTextSink& sink) { sink.Append(bytes); }, options);
}

void SaveFileStreamed(const std::string& path, const std::function<void(TFileTextSink&)>& produce,
                      const TSafeWriteOptions& options) {
  const auto fail = [&](const std::string& step) { Fail(path, options, step); };
  const std::string target = options.KeepLink ? FinalTarget(path) : path;
  TTempFile temp(target);
  if (temp.Fd() < 0) fail("cannot create a temporary file");
  // A replaced file keeps its mode, but stays readable and writable by its
  // owner: a file the program could not read back would fail every later
  // start and save. A link replaced is no file of ours: its target's mode
  // is not taken.
  struct stat old {};
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(temp.Fd(), (old.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
    fail("mode");
  TBufferedSink sink(temp.Fd(), path, options);
  produce(sink);
  sink.Flush();
  if (options.Sync && ::fsync(temp.Fd()) != 0) fail("flush");
  if (!temp.Close()) fail("close");
  if (options.Backup && !MakeBackup(target)) fail("backup " + BackupFileName(target));
  if (!temp.RenameTo(target)) fail("rename");
  if (options.Sync) SyncFolder(target);
}

}  // namespace quenby
