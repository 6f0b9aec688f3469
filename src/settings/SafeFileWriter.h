#pragma once
// Rewriting a file whole without ever leaving it half-written or missing:
// the new text goes to a temporary file in the same folder and is flushed;
// only then is the old file kept as the ".~" backup, and the new one renamed
// over it in one step. A symbolic link at the path is replaced, never
// written through, unless the caller keeps it (see KeepLink). A new file
// gets the usual mode (0666 less the umask); a replaced one keeps its mode,
// readable and writable by its owner.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Errors.h"
#include "platform/Paths.h"  // BackupFileName

namespace quenby {

// Writes size bytes to the descriptor; returns how many it wrote, or -1 with
// errno set. Tests replace it to fail part-way.
using TWriteFunction = std::function<std::int64_t(int fd, const char* data, std::int64_t size)>;

struct TSafeWriteOptions {
  bool Backup = true;  // keep the old file as the ".~" backup
  // Flush the file and the rename to the disk before returning; a batch of
  // new files (an export of message files) leaves that to the system.
  bool Sync = true;
  // The program's own settings files: a symbolic link at the path stays a
  // link, and the file it leads to is replaced (its backup beside it).
  // Files written for the user (exports) replace a link, never follow it.
  bool KeepLink = false;
  TStreamErrorKind ErrorKind = TStreamErrorKind::Write;
  TWriteFunction Write;  // empty: ::write
};

// Raises EStreamError of options.ErrorKind naming path; the old file, if
// any, and its old backup are then unchanged. A backup that cannot be made
// stops the save before the rename, with the backup's name in the detail.
void SaveFileWhole(const std::string& path, std::string_view bytes,
                   const TSafeWriteOptions& options = {});

// Takes a file's text piece by piece and writes it out whenever a buffer
// fills, so that a large file is never held whole in memory.
class TFileTextSink {
 public:
  virtual void Append(std::string_view bytes) = 0;

 protected:
  ~TFileTextSink() = default;
};

// SaveFileWhole for a text that produce appends; an exception from produce
// also leaves the old file unchanged.
void SaveFileStreamed(const std::string& path, const std::function<void(TFileTextSink&)>& produce,
                      const TSafeWriteOptions& options = {});

}  // namespace quenby
