#include "stores/HeaderBlock.h"

#include <algorithm>
#include <string_view>

#include "platform/Errors.h"
#include "stores/ReadOnlyFile.h"

namespace quenby {
namespace {

constexpr std::string_view kCompoundMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::int64_t kChunk = 16384;

// The end of the empty line that ends the headers, searching from `from`;
// npos when it is not in text yet. LF, CR LF and CR-only line ends count.
// Each kind is sought only before the end found so far: a whole message's
// body is not scanned twice for line ends it does not use.
std::size_t HeaderEnd(std::string_view text, std::size_t from) {
  std::size_t best = std::string_view::npos;
  for (const std::string_view blank : {"\r\n\r\n", "\n\n", "\r\r"}) {
    const std::size_t at = text.substr(0, best).find(blank, from);
    if (at != std::string_view::npos) best = at + blank.size();
  }
  return best;
}

}  // namespace

std::size_t HeaderBlockSize(std::string_view text) {
  return std::min(HeaderEnd(text, 0), text.size());
}

TMessageStart ReadMessageStart(const std::string& path, std::int64_t atLeast) {
  TReadOnlyFile file;
  file.Open(path);
  TMessageStart start;
  std::string& text = start.Text;
  std::size_t headerEnd = std::string_view::npos;
  std::int64_t filled = 0;
  while (filled < file.Size()) {
    const bool headersRead = headerEnd != std::string_view::npos || filled >= kMaxHeaderBlock;
    if (headersRead && filled >= atLeast) break;
    // Headers are sought a piece at a time, so that a large body is not read
    // only to be dropped; the bytes asked for come in one read.
    const std::int64_t goal =
        std::max(atLeast, headersRead ? 0 : std::min(filled + kChunk, kMaxHeaderBlock));
    const std::int64_t want = std::min(goal, file.Size()) - filled;
    const std::size_t scanned = text.size() > 3 ? text.size() - 3 : 0;
    text.resize(static_cast<std::size_t>(filled + want));
    const std::int64_t got = file.ReadAt(filled, text.data() + filled, want);
    text.resize(static_cast<std::size_t>(filled + std::max<std::int64_t>(got, 0)));
    if (got <= 0) break;
    filled += got;
    if (text.compare(0, kCompoundMagic.size(), kCompoundMagic) == 0)
      throw EStreamError(TStreamErrorKind::Stream, path, "an Outlook compound document");
    if (!headersRead) {
      const std::string_view bounded =
          std::string_view(text).substr(0, static_cast<std::size_t>(kMaxHeaderBlock));
      headerEnd = HeaderEnd(bounded, std::min(scanned, bounded.size()));
    }
  }
  start.HeaderSize = std::min(headerEnd, std::min(text.size(), std::size_t(kMaxHeaderBlock)));
  start.Whole = filled >= file.Size();
  return start;
}

}  // namespace quenby
