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

// The name a save dialog proposes for a message (UTF-8, no folder, no
// extension): every "re:" of the subject in any case becomes "re ", the
// result is cleaned by CleanFileName, a ".eml", ".msg" or ".txt" it ends
// with is dropped (any other dot is part of the name), and it is cut
// where ".eml" still fits one 255-byte name component.
std::string ProposedMesgFileName(std::u16string_view subject);

// The name a message is saved under as ".eml": a ".msg" name gets ".eml"
// instead, a name already ending in ".eml" (any case) stays, any other
// gets ".eml" appended, so that no part of the chosen name is lost.
std::string EmlFileName(const std::string& path);

// The name written for a charset: the preferred MIME name of its group
// ("csShiftJIS" is written "Shift_JIS"), which other readers know.
std::string CharsetLabel(TCharsetNumber number);

}  // namespace quenby
