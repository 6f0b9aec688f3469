#pragma once
// Opening a file of a store for reading. Only regular files are read: a
// FIFO, a device or a socket could block the open or the reads forever, or
// (like /dev/zero) never end.

#include <sys/stat.h>

#include <string>

namespace quenby {

// Opens path read-only and without blocking (a FIFO without a writer would
// otherwise hang the open), then checks with fstat on the opened descriptor,
// so that the file checked is the file read. Returns the descriptor and
// fills info. Raises EStreamError (CannotOpen) naming path, with the
// system's reason or the kind of file it is instead.
int OpenRegularFile(const std::string& path, struct stat& info);

// The whole file, up to the size it had when opened (a file growing
// meanwhile is cut there). Raises as OpenRegularFile, or EStreamError (Read)
// with the offset and the system's reason.
std::string ReadRegularFile(const std::string& path);

}  // namespace quenby
