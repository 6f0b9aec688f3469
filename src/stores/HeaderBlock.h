#pragma once
// The first bytes of a message as a listing reads them: its header block
// and, most often, all of a small message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

// Where reading stops when no empty line comes: a file of gigabytes with
// no end to its headers is not read whole into memory.
inline constexpr std::int64_t kMaxHeaderBlock = std::int64_t{1} << 20;

struct TMessageStart {
  std::string Text;            // the message's first bytes
  std::size_t HeaderSize = 0;  // the header block's length within Text, its empty line included
  bool Whole = false;          // Text is the whole message
};

// The length of the header block at text's start, its empty line included
// (LF, CR LF and CR-only line ends count); all of text when no empty line
// ends it.
std::size_t HeaderBlockSize(std::string_view text);

// The file's bytes up to and including the empty line that ends the
// headers (its first kMaxHeaderBlock bytes when there is none within them),
// and at least its first atLeast bytes. Raises EStreamError: CannotOpen for
// a file that is gone or unreadable, Read for an I/O error, Stream (damaged
// or of another kind) for an Outlook compound document.
TMessageStart ReadMessageStart(const std::string& path, std::int64_t atLeast);

}  // namespace quenby
