#pragma once
// Rewriting a file whole without ever leaving it half-written or missing:
// the new text goes to a temporary file in the same folder, is flushed, the
// old file is kept as the ".~" backup, and the new one is renamed over it.
// A symbolic link at the path is replaced, never written through.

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
  TStreamErrorKind ErrorKind = TStreamErrorKind::Write;
  TWriteFunction Write;  // empty: ::write
};

// Raises EStreamError of options.ErrorKind naming path; the old file, if
// any, and its old backup are then unchanged. The backup is made once the
// new file is complete; a failure to make it does not stop the save. A new
// file gets the mode that the umask gives, a replaced one keeps its mode.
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
