#pragma once
// A reader of rich text (RTF) from outside: mail bodies and attachments.
// It keeps the text, paragraphs, line breaks, tabs, bold, italic, underline
// and font size; tables become lines of tab-separated cells. Pictures,
// objects, fields' instructions, headers, footers, hidden text (\v) and
// every destination it does not know are skipped: nothing is embedded or
// fetched.
//
// Hostile input is bounded: groups nest at most kMaxRtfDepth deep in the
// reader's state (deeper groups keep the innermost state it holds), the
// reader walks the input once without recursion, numeric parameters are
// clamped, \binN skips at most the rest of the input, and the model it
// builds is never larger than a small multiple of the input.

#include <string_view>

#include "text/StyledText.h"

namespace quenby {

inline constexpr int kMaxRtfDepth = 256;

// True when the text starts with "{\rtf" or "{\urtf" in any case; "\urtf"
// marks text whose bytes above 127 are UTF-8.
bool IsRtfText(std::string_view bytes);
bool IsRtfText(std::u16string_view text);

// Bytes as stored: \'hh escapes and bytes above 127 decode by the document's
// code page (\ansicpg, or a font's \fcharset), or as UTF-8 under "\urtf".
TStyledText ReadRtf(std::string_view bytes);
// Text already decoded (a control's wide text): characters above 127 are
// taken as they are; \'hh escapes still decode by the code page.
TStyledText ReadRtf(std::u16string_view text);

}  // namespace quenby
