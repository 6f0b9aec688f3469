/*
 * Guards and writes export targets. TSourceFiles records the device and inode of each existing
 * source. RefuseTarget and PrepareEmlFolder compare targets against those records using stat,
 * which follows links. WriteExportFile passes a memory stream's blocks to SaveFileStreamed.
 */
#include "cli/ExportTargets.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/Errors.h"
#include "settings/SafeFileWriter.h"

namespace quenby::cli {

void TSourceFiles::Add(const std::string& path) {
  struct stat info {};
  // A path stat cannot reach is not recorded.
  if (::stat(path.c_str(), &info) == 0) Ids_.emplace(info.st_dev, info.st_ino);
}

bool TSourceFiles::Contains(const std::string& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && Ids_.contains({info.st_dev, info.st_ino});
}

void TSourceFiles::RefuseTarget(const std::string& target) const {
  const auto refuse = [&target](const char* why) {
    throw EStreamError(TStreamErrorKind::CannotCreate, target, why);
  };
  if (Contains(target)) refuse("it is a file being exported");
  struct stat info {};
  // lstat examines the link itself: a missing target is allowed, and a link passes the type checks
  // even when it points at a folder.
  if (::lstat(target.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) refuse("it is a folder");
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) refuse("not a regular file");
}

std::string PrepareEmlFolder(const std::string& dir, const TSourceFiles& sources) {
  if (sources.Contains(dir))
    throw EStreamError(TStreamErrorKind::CannotCreate, dir, "it is the folder being exported");
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw EStreamError(TStreamErrorKind::CannotCreate, dir, error.message());
  // The trailing separator lets callers append a file name directly.
  return dir.back() == '/' ? dir : dir + "/";
}

void WriteExportFile(const std::string& path, const TFastMemoryStream& text) {
  TSafeWriteOptions options;
  options.Backup = false;
  options.Sync = false;
  options.ErrorKind = TStreamErrorKind::CannotCreate;
  SaveFileStreamed(
      path,
      [&text](TFileTextSink& sink) {
        for (std::size_t i = 0; i < text.BlockCount(); ++i) sink.Append(text.Piece(i));
      },
      options);
}

}  // namespace quenby::cli
