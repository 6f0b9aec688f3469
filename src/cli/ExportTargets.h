#pragma once
// Where the export verbs write. A target is never a file the verb reads,
// and every file is written to a temporary file in its folder and renamed
// into place once complete, so that neither a failure nor a symbolic link
// at the target can damage another file.

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/FastMemoryStream.h"

namespace quenby::cli {

// The files and folders a verb reads, by device and inode, so that a name
// reached through a link or in another spelling is still recognised.
class TSourceFiles {
 public:
  // Nothing for a path that does not exist.
  void Add(const std::string& path);
  // Whether path (followed through links) is one of them.
  bool Contains(const std::string& path) const;
  // Raises EStreamError (CannotCreate) naming target, a file to be written,
  // when it is a source, or something other than a regular file or a link
  // (a device or a FIFO would be replaced by the rename).
  void RefuseTarget(const std::string& target) const;

 private:
  std::set<std::pair<dev_t, ino_t>> Ids_;
};

// Creates the folder (with its parents) unless it is a source; returns it
// with a trailing separator. Raises EStreamError (CannotCreate).
std::string PrepareEmlFolder(const std::string& dir, const TSourceFiles& sources);

// Writes text to path as described above; raises EStreamError
// (CannotCreate) naming path.
void WriteExportFile(const std::string& path, const TFastMemoryStream& text);

}  // namespace quenby::cli
