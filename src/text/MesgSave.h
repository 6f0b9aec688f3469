#pragma once
// Saving what the message pane holds: an editable message of the
// program's own back into a message (attachments kept), and any message as
// a text for people. Every file is written through the safe writer.

#include <string>

#include "text/MesgDisplay.h"

namespace quenby {

class TMimeMessage;

// "Label: field" lines for From (SenderText), To, CC and BC (when not
// empty), Subject and Date, the labels from the language section
// "MesgFields" (the key itself where the language file has none).
TWideLines MesgFieldLines(const TMesgDisplay& fields);

// Those lines, an empty line and the body lines, in UTF-8 with CR LF, as a
// new file or replacing one. Raises EStreamError.
void SaveMesgAsText(const std::string& path, const TMesgDisplay& fields);

// Fills message from the fields of an editable message: its header lines
// are replaced (X-Mailer, "Unsent: 1", the date of now, the fields as 8-bit
// text in the charset fields.Charset), its text becomes the body lines and
// its attachments stay; written, it is a multipart/mixed with the text
// first when it has attachments.
void StoreMesg(const TMesgDisplay& fields, TMimeMessage& message);

// The name written for a charset: the preferred MIME name of its group
// ("csShiftJIS" is written "Shift_JIS"), which other readers know.
std::string CharsetLabel(TCharsetNumber number);

}  // namespace quenby
