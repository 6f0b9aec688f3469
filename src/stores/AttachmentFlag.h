#pragma once
// The attachment flag of a message at listing, read off its MIME structure
// with no more of its text than the structure needs: a single part is
// settled by its headers, a multipart by its boundary lines and part
// headers up to the first attachment or the closing boundary line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "stores/HeaderBlock.h"

namespace quenby {

class THeaderLines;

// The listing's first read, which holds most messages whole, and the most
// it reads of one message for its structure. Between them one read of
// eight times the first: a message whose first part is long is read again
// from its start, so each read is much larger than the one before.
inline constexpr std::int64_t kStructureFirstRead = std::int64_t{16} << 10;
inline constexpr std::int64_t kStructureSecondRead = 8 * kStructureFirstRead;
inline constexpr std::int64_t kStructureCap = std::int64_t{1} << 20;

// headers: the message's, parsed from start's header block. readStart(n)
// reads at least the message's first n bytes anew, when what was read
// leaves the structure open. Nothing when the parts run on past the cap
// without an attachment: the caller keeps the guess from the top-level
// type, which the pane puts right when it reads the message whole.
std::optional<bool> ListingAttachmentFlag(
    const THeaderLines& headers, const TMessageStart& start,
    const std::function<TMessageStart(std::int64_t)>& readStart);

// The flag of a message whose whole text is at hand (a dropped or pasted
// one), by the same rule over all of its parts.
bool WholeMessageAttachmentFlag(const THeaderLines& headers, std::string_view text);
// The same for a message at hand as its headers and what follows its header
// block: body() is called only when the headers leave the flag open.
bool WholeMessageAttachmentFlag(const THeaderLines& headers,
                                const std::function<std::string_view()>& body);

}  // namespace quenby
