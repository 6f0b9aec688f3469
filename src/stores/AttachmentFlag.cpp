/*
 * Settles a message's attachment flag from its headers alone when they can, then from the smallest
 * read of its body that settles the structure, asking for a larger read only when a read leaves it
 * open.
 */
#include "stores/AttachmentFlag.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "text/AttachmentScan.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// Skips the header block and puts the body's line ends in CR LF form through crLf. A whole text
// goes to the rule over all parts; a prefix goes to the rule that may answer nothing.
std::optional<bool> Settled(const THeaderLines& headers, std::string_view text,
                            std::size_t headerSize, bool whole) {
  std::string_view body = text;
  body.remove_prefix(std::min(headerSize, body.size()));
  std::string crLf;
  body = WithCrLfLineEnds(body, crLf);
  if (whole) return HasAttachmentPart(headers, body);
  return AttachmentPartInPrefix(headers, body);
}

std::optional<bool> Settled(const THeaderLines& headers, const TMessageStart& start) {
  return Settled(headers, start.Text, start.HeaderSize, start.Whole);
}

}  // namespace

std::optional<bool> ListingAttachmentFlag(
    const THeaderLines& headers, const TMessageStart& start,
    const std::function<TMessageStart(std::int64_t)>& readStart) {
  // An empty body: the headers alone settle a single-part message.
  if (auto settled = AttachmentPartInPrefix(headers, {})) return settled;
  if (auto settled = Settled(headers, start)) return settled;
  // A larger read is made only when less than it was read, e.g. a 20 KiB start reads 128 KiB,
  // while a 200 KiB start skips that and reads the cap.
  for (const std::int64_t want : {kStructureSecondRead, kStructureCap}) {
    if (static_cast<std::int64_t>(start.Text.size()) >= want) continue;
    if (auto settled = Settled(headers, readStart(want))) return settled;
  }
  return std::nullopt;
}

bool WholeMessageAttachmentFlag(const THeaderLines& headers,
                                const std::function<std::string_view()>& body) {
  if (auto settled = AttachmentPartInPrefix(headers, {})) return *settled;
  return *Settled(headers, body(), 0, true);
}

bool WholeMessageAttachmentFlag(const THeaderLines& headers, std::string_view text) {
  // A text with no empty line has an empty body, since HeaderBlockSize then gives all of it.
  return WholeMessageAttachmentFlag(
      headers, [text] { return text.substr(std::min(HeaderBlockSize(text), text.size())); });
}

}  // namespace quenby
