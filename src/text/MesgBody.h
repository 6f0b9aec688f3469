#pragma once
// The readable text of a message, decoded by the program's charset rules:
// the pane, the command-line tool and the search index all read a body
// through here. Plain text is preferred; a message whose only text is HTML
// is converted to plain lines; an RTF body is read as its paragraphs.

#include <optional>
#include <string>
#include <vector>

#include "text/CharsetRegistry.h"

namespace quenby {

class TMimeMessage;

enum class TBodyFormat { Plain, Html, Rtf };

struct TMesgBody {
  TBodyFormat Format = TBodyFormat::Plain;
  std::string Bytes;    // transfer-decoded, lines joined with CR LF
  std::string Charset;  // the part's charset label, else the message's
};

// The first text/plain part (or the message's own body), else the first RTF
// text, else the first HTML text, else the first text part of another kind.
// A plain body that starts with "{\rtf" is RTF.
TMesgBody ChooseMesgBody(const TMimeMessage& message);

// A chosen body decoded: by its label, or by forced when given (the
// user's choice of charset); RTF by its own code page. Trimmed as below.
std::u16string DecodeMesgBody(const TMesgBody& body,
                              std::optional<TCharsetNumber> forced = std::nullopt);

// A chosen body decoded by its label, in UTF-8: DecodeMesgBody's text. A
// plain body of ASCII bytes in a charset that reads them as themselves is
// taken as it is, without the round trip through UTF-16.
std::string DecodeMesgBodyUtf8(const TMesgBody& body);

// The chosen body decoded: by its label, or by forced when given (the
// user's choice of charset); RTF by its own code page. Trimmed of blanks
// and control characters at both ends; lines end with LF.
std::u16string MesgBodyText(const TMimeMessage& message,
                            std::optional<TCharsetNumber> forced = std::nullopt);
// The same text as lines, without their ends.
std::vector<std::u16string> MesgBodyLines(const TMimeMessage& message,
                                          std::optional<TCharsetNumber> forced = std::nullopt);

// Text split at LF; an empty text has no lines.
std::vector<std::u16string> SplitWideLines(std::u16string_view text);

}  // namespace quenby
