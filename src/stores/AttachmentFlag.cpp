#include "stores/AttachmentFlag.h"

#include <string_view>

#include "text/AttachmentScan.h"

namespace quenby {

std::optional<bool> ListingAttachmentFlag(
    const THeaderLines& headers, std::size_t headerSize,
    const std::function<std::string(std::int64_t)>& readStart) {
  if (auto settled = AttachmentPartInPrefix(headers, {})) return settled;
  for (const std::int64_t want : {kStructureFirstRead, kStructureCap}) {
    const std::string text = readStart(want);
    const std::string_view body =
        text.size() > headerSize ? std::string_view(text).substr(headerSize) : std::string_view();
    if (static_cast<std::int64_t>(text.size()) < want) return HasAttachmentPart(headers, body);
    if (auto settled = AttachmentPartInPrefix(headers, body)) return settled;
  }
  return std::nullopt;
}

}  // namespace quenby
