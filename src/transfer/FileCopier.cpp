#include "transfer/FileCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"

namespace quenby {

namespace {

constexpr std::size_t kBufferSize = 128 * 1024;

std::string FileName(const std::string& path) {
  const std::string name = ExcludeTrailingBackslash(path);
  return name.substr(name.find_last_of('/') + 1);
}

}  // namespace

std::u16string CopyErrorText(const std::exception& error) {
  const auto* stream = dynamic_cast<const EStreamError*>(&error);
  if (!stream) return FormatText(u"%s", {error.what()});
  std::string where = stream->Path();
  if (!stream->Detail().empty()) where += " (" + stream->Detail() + ")";
  return FormatText(
      u"%s:/n%s",
      {SectionText(static_cast<std::int32_t>(stream->Kind()), TLangSection::Error), where});
}

namespace {

// The temporary file a target is written to, in the target's folder so
// that the final rename stays on one file system. Its name is hidden,
// short (a target's name may already be as long as the system allows)
// and has no message file's extension, so a folder scan passes it by. It
// is removed unless the copy commits it.
class TTempTarget {
 public:
  explicit TTempTarget(const std::string& target) : Name_(ParentFolder(target) + ".quenby-") {
    Fd_ = CreateUniqueFile(Name_);
    if (Fd_ < 0) throw EStreamError(TStreamErrorKind::CannotCreate, target, std::strerror(errno));
  }
  ~TTempTarget() {
    if (Fd_ >= 0) ::close(Fd_);
    if (!Name_.empty()) ::unlink(Name_.c_str());
  }
  TTempTarget(const TTempTarget&) = delete;
  TTempTarget& operator=(const TTempTarget&) = delete;

  int Fd() const { return Fd_; }

  // Closes the file and renames it over target in one step (a symbolic
  // link at target is replaced, never written through).
  void Commit(const std::string& target, bool flush) {
    if (flush && ::fsync(Fd_) != 0) Fail(target);
    const int fd = Fd_;
    Fd_ = -1;
    if (::close(fd) != 0) Fail(target);
    if (::rename(Name_.c_str(), target.c_str()) != 0) Fail(target);
    Name_.clear();
    if (flush) SyncFolder(ParentFolder(target));
  }

 private:
  [[noreturn]] static void Fail(const std::string& target) {
    throw EStreamError(TStreamErrorKind::Write, target, std::strerror(errno));
  }
  static void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  std::string Name_;
  int Fd_ = -1;
};

struct TDescriptor {
  int Fd;
  ~TDescriptor() { ::close(Fd); }
};

void WriteAll(int fd, const char* data, std::size_t size, const std::string& target,
              std::int64_t offset) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw EStreamError(TStreamErrorKind::Write, target, std::strerror(errno), offset);
    }
    data += put;
    size -= static_cast<std::size_t>(put);
    offset += put;
  }
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

TFileCopier::TFileCopier(TCopyOptions options, TCopierCalls calls,
                         const std::atomic<bool>& breakRequested, TCopyCounters* counters)
    : Options_(std::move(options)),
      Calls_(std::move(calls)),
      BreakRequested_(breakRequested),
      Counters_(counters ? counters : &OwnCounters_) {
  Options_.TargetDir = IncludeTrailingBackslash(Options_.TargetDir);
  if (!Calls_.Read)
    Calls_.Read = [](int fd, char* data, std::size_t size) { return ::read(fd, data, size); };
}

TFileResult TFileCopier::CopyDroppedFile(const std::string& source, const std::string& name) {
  CheckBreak();
  const std::string target = Options_.TargetDir + (name.empty() ? FileName(source) : name);
  return Options_.CopyKind == TCopyKind::Move ? MoveOneFile(source, target)
                                              : CopyWithRetry(source, target);
}

TFileResult TFileCopier::CopyWithRetry(const std::string& source, const std::string& target) {
  return CopyWithRetry(source, target, TAsk::Overwrite, false);
}

TFileResult TFileCopier::CopyWithRetry(const std::string& source, const std::string& target,
                                       TAsk ask, bool flush) {
  if (RefuseSameFile(source, target)) return TFileResult::Refused;
  if (ask == TAsk::Overwrite && !MayOverwrite(target)) return TFileResult::Skipped;
  for (;;) {
    try {
      CopyOneFile(source, target, flush);
      return TFileResult::Copied;
    } catch (const EMyBreakThread&) {
      throw;
    } catch (const std::exception& error) {
      if (!RetryAfter(CopyErrorText(error))) return TFileResult::Skipped;
    }
  }
}

void TFileCopier::CopyOneFile(const std::string& source, const std::string& target, bool flush) {
  struct stat info {};
  const TDescriptor from{OpenRegularFile(source, info)};
  Counters_->Done.store(0, std::memory_order_relaxed);
  Counters_->Size.store(info.st_size, std::memory_order_relaxed);
  if (Calls_.FileStarted) Calls_.FileStarted(source, target, info.st_size);
  CheckBreak();

  TTempTarget to(target);
  std::vector<char> buffer(kBufferSize);
  std::int64_t done = 0;
  // Only the end of the file ends the copy: a short read (a network file
  // system, a signal) is followed by the next one.
  for (;;) {
    const ssize_t got = Calls_.Read(from.Fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EStreamError(TStreamErrorKind::Read, source, std::strerror(errno), done);
    }
    CheckBreak();
    WriteAll(to.Fd(), buffer.data(), static_cast<std::size_t>(got), target, done);
    done += got;
    Counters_->Done.store(done, std::memory_order_relaxed);
  }
  if (done < info.st_size)
    throw EStreamError(TStreamErrorKind::Read, source, "the file became shorter while copied",
                       done);

  // The copy takes the source's permissions, without set-user-ID and the
  // like, and its times (Linux cannot set a birth time).
  ::fchmod(to.Fd(), info.st_mode & 0777);
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ::futimens(to.Fd(), times);
  to.Commit(target, flush);
}

TFileResult TFileCopier::MoveOneFile(const std::string& source, const std::string& target) {
  if (RefuseSameFile(source, target)) return TFileResult::Refused;
  if (!MayOverwrite(target)) return TFileResult::Skipped;
  for (;;) {
    // rename replaces an existing target in one step; the user has agreed.
    if (::rename(source.c_str(), target.c_str()) == 0) return TFileResult::Moved;
    const int error = errno;
    if (error == EXDEV) break;
    const std::u16string text =
        FormatSectionText(lang::error::RenameFailed.Number, TLangSection::Error, {source, target});
    if (!RetryAfter(FormatText(u"%s:/n%s", {text, std::strerror(error)})))
      return TFileResult::Skipped;
  }
  // Another file system: the source goes only once its copy is complete
  // and on the disk.
  if (CopyWithRetry(source, target, TAsk::Asked, true) != TFileResult::Copied)
    return TFileResult::Skipped;
  // An ignored delete leaves both files: a copy, not a move.
  return DeleteWithRetry(source) ? TFileResult::Moved : TFileResult::Copied;
}

bool TFileCopier::MayOverwrite(const std::string& target) {
  if (Options_.OverwriteAll || !Exists(target)) return true;
  switch (Calls_.AskOverwrite(target)) {
    case TOverwriteAnswer::YesToAll: Options_.OverwriteAll = true; return true;
    case TOverwriteAnswer::Yes: return true;
    case TOverwriteAnswer::Ignore: return false;
    case TOverwriteAnswer::Cancel: break;
  }
  throw EMyBreakThread();
}

bool TFileCopier::RefuseSameFile(const std::string& source, const std::string& target) {
  struct stat from {
  }, to{};
  if (::stat(source.c_str(), &from) != 0 || ::stat(target.c_str(), &to) != 0) return false;
  if (from.st_dev != to.st_dev || from.st_ino != to.st_ino) return false;
  // Said once per drop, however many of its files lie in the folder.
  if (!Refused_ && Calls_.Refuse)
    Calls_.Refuse(LangText(lang::error::DroppedOnOwnFolder), Options_.TargetDir);
  Refused_ = true;
  return true;
}

bool TFileCopier::RetryAfter(const std::u16string& text) {
  return RetryAfterError(Calls_, text);
}

bool RetryAfterError(const TCopierCalls& calls, const std::u16string& text) {
  switch (calls.AskError(text)) {
    case TErrorAnswer::Retry: return true;
    case TErrorAnswer::Ignore: return false;
    case TErrorAnswer::Cancel: break;
  }
  throw EMyBreakThread();
}

bool TFileCopier::DeleteWithRetry(const std::string& path) {
  while (!DeleteFileForce(path)) {
    const std::u16string text =
        FormatSectionText(lang::error::CannotDelete.Number, TLangSection::Error, {path});
    if (!RetryAfter(text)) return false;
  }
  return true;
}

void TFileCopier::CheckBreak() const {
  if (BreakRequested_.load(std::memory_order_relaxed)) throw EMyBreakThread();
}

}  // namespace quenby
