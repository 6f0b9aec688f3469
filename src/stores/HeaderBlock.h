#pragma once
// The header block of a message file, read without the body, and the first
// bytes of one.

#include <cstdint>
#include <string>

namespace quenby {

// Where reading stops when no empty line comes: a file of gigabytes with
// no end to its headers is not read whole into memory.
inline constexpr std::int64_t kMaxHeaderBlock = std::int64_t{1} << 20;

// The file's bytes up to and including the empty line that ends the
// headers (its first kMaxHeaderBlock bytes when there is none within them). Raises EStreamError:
// CannotOpen for a file that is gone or unreadable, Read for an I/O error, Stream (damaged or of
// another kind) for an Outlook compound document.
std::string ReadHeaderBlock(const std::string& path);

// The file's first count bytes, fewer when it is shorter; errors as above
// for opening and reading.
std::string ReadFileStart(const std::string& path, std::int64_t count);

}  // namespace quenby
