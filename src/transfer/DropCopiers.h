#pragma once
// The copier's workers for the drops that reach it: dropped files copied
// or moved into a folder, and dropped message files imported into a store.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Stream.h"
#include "transfer/CopierThread.h"

namespace quenby {

struct TDroppedFile {
  std::string Path;
  std::string Name;  // the name in the target folder; empty: the file's own
};

// Per dropped file, whether the job took it (written into the folder or
// handed to the store): set on the worker, read once it has been joined.
// A drop that moves the program's own messages removes only those taken.
using TTakenFiles = std::shared_ptr<std::vector<bool>>;
void MarkTaken(const TTakenFiles& taken, std::size_t i);  // when given

// Copies or moves (Options().CopyKind) the files, in drop order, into
// Options().TargetDir. A file that no longer exists is left out silently.
// taken, when given, holds one entry per file.
class TDropCopierThread : public TCopierThread {
 public:
  TDropCopierThread(TCopyOptions options, std::vector<TDroppedFile> files, TTakenFiles taken = {});
};

// Takes one message; runs on the GUI thread (the stores add messages there).
using TStreamHandler = std::function<void(TStream&)>;

// Imports the message files among the dropped files (".eml" or ".msg",
// also through a symbolic link, which is followed) in drop order: each is
// read on the worker and handed to handler on the GUI thread. A move then
// moves the imported file (never the link) to the trash.
class TDropCopierThreadToStream : public TCopierThread {
 public:
  TDropCopierThreadToStream(TCopyOptions options, std::vector<std::string> files,
                            TStreamHandler handler, TTakenFiles taken = {});
};

// The message file a dropped path stands for: the path itself or the
// target of a link, when that is an existing ".eml" or ".msg" file; empty
// otherwise.
std::string DroppedMessageFile(const std::string& path);

}  // namespace quenby
