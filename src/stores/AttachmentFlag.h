#pragma once
// The attachment flag of a message at listing, read off its MIME structure
// with no more of its text than the structure needs: a single part is
// settled by its headers, a multipart by its boundary lines and part
// headers up to the first attachment or the closing boundary line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quenby {

class THeaderLines;

// A first read that holds most messages whole, then one up to the cap.
inline constexpr std::int64_t kStructureFirstRead = std::int64_t{64} << 10;
inline constexpr std::int64_t kStructureCap = std::int64_t{1} << 20;

// readStart(n) gives the message's first n bytes, fewer when it is shorter;
// headerSize is the length of the header block the listing read already.
// Nothing when the parts run on past the cap without an attachment: the
// caller keeps the guess from the top-level type, which the pane puts right
// when it reads the message whole.
std::optional<bool> ListingAttachmentFlag(
    const THeaderLines& headers, std::size_t headerSize,
    const std::function<std::string(std::int64_t)>& readStart);

}  // namespace quenby
