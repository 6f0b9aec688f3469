#include "settings/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace quenby {

namespace {

std::int64_t PlainWrite(int fd, const char* data, std::int64_t size) {
  return ::write(fd, data, static_cast<std::size_t>(size));
}

// The backup is a hard link to the old file where the file system has them
// (the rename below then leaves it holding the old text), else a copy. It
// is made once the new file is complete, so that a failed save leaves the
// previous backup alone; the old file itself is never moved away.
void MakeBackup(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  const std::string backup = BackupFileName(path);
  fs::remove(backup, ec);
  fs::create_hard_link(path, backup, ec);
  if (ec) fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
}

// Makes the rename itself durable; a failure here changes nothing the
// caller could act on, so it is not reported.
void SyncFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new file beside path, created by open itself (never through a link, and
// with the mode that the umask and the folder's default ACL give it).
class TTempFile {
 public:
  explicit TTempFile(const std::string& path) {
    static constexpr std::string_view kLetters =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && Fd_ < 0; ++attempt) {
      Name_ = path + ".";
      for (int i = 0; i < 6; ++i) Name_ += kLetters[random() % kLetters.size()];
      Fd_ = ::open(Name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (Fd_ < 0 && errno != EEXIST) break;
    }
    Created_ = Fd_ >= 0;
  }
  ~TTempFile() {
    if (Fd_ >= 0) ::close(Fd_);
    if (Created_ && !Renamed_) ::unlink(Name_.c_str());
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

[[noreturn]] void Fail(const std::string& path, const TSafeWriteOptions& options,
                       const char* step) {
  throw EStreamError(options.ErrorKind, path, std::string(step) + ": " + std::strerror(errno));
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
  const auto fail = [&](const char* step) { Fail(path, options, step); };
  TTempFile temp(path);
  if (temp.Fd() < 0) fail("cannot create a temporary file");
  // A link at path is replaced, never followed: its target keeps its mode.
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(temp.Fd(), old.st_mode & 07777);
  TBufferedSink sink(temp.Fd(), path, options);
  produce(sink);
  sink.Flush();
  if (options.Sync && ::fsync(temp.Fd()) != 0) fail("flush");
  if (!temp.Close()) fail("close");
  if (options.Backup) MakeBackup(path);
  if (!temp.RenameTo(path)) fail("rename");
  if (options.Sync) SyncFolder(path);
}

}  // namespace quenby
