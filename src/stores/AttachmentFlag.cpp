#include "stores/AttachmentFlag.h"

#include <string>
#include <string_view>

#include "text/AttachmentScan.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

std::optional<bool> Settled(const THeaderLines& headers, const TMessageStart& start) {
  std::string_view body = start.Text;
  body.remove_prefix(std::min(start.HeaderSize, body.size()));
  std::string crLf;
  body = WithCrLfLineEnds(body, crLf);
  if (start.Whole) return HasAttachmentPart(headers, body);
  return AttachmentPartInPrefix(headers, body);
}

}  // namespace

std::optional<bool> ListingAttachmentFlag(
    const THeaderLines& headers, const TMessageStart& start,
    const std::function<TMessageStart(std::int64_t)>& readStart) {
  if (auto settled = AttachmentPartInPrefix(headers, {})) return settled;
  if (auto settled = Settled(headers, start)) return settled;
  for (const std::int64_t want : {kStructureSecondRead, kStructureCap}) {
    if (static_cast<std::int64_t>(start.Text.size()) >= want) continue;
    if (auto settled = Settled(headers, readStart(want))) return settled;
  }
  return std::nullopt;
}

}  // namespace quenby
