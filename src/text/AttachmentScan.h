#pragma once
// Whether a message has an attachment, read off its raw MIME structure
// without decoding anything: cheap enough for every message of a listing,
// where the full parse is kept for the pane.

#include <optional>
#include <string_view>

#include "text/HeaderLines.h"

namespace quenby {

// The full parse's rule: a leaf part is text when it is text/* with no file
// name and no attachment disposition; every other leaf, an embedded message
// included, is an attachment. Multipart bodies are split at their boundary
// lines, nested as deep as the full parse goes. headers are the message's,
// body what follows them.
bool HasAttachmentPart(const THeaderLines& headers, std::string_view body);

// The same rule when only the body's first bytes are at hand: the answer
// when they settle it (an attachment part among them, or the closing
// boundary line after parts without one), nothing when the parts may go on
// past them. A single part is settled by its headers alone.
std::optional<bool> AttachmentPartInPrefix(const THeaderLines& headers, std::string_view bodyStart);

}  // namespace quenby
