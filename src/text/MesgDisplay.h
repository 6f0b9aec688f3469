#pragma once
// What the message pane shows of a message, worked out without a window:
// the header fields decoded from their raw bytes by the program's rules,
// the body chosen, decoded and passed through the display filters, the
// quote lines found and the attachments named. The pane only draws this;
// the command-line tool prints it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/AdvertismentFilters.h"
#include "text/CharsetRegistry.h"
#include "text/MesgBody.h"

namespace quenby {

class TMimeMessage;
class TOptions;

struct TDisplayOptions {
  bool DeleteDoubleReturn = true;
  bool MarkQuote = true;
  bool AutoRus = false;
  // The greeting and advertisement filters as the options switch them;
  // empty: none.
  std::function<void(TWideLines&)> Filters;
};

// The options' switches for showing a received message. A digest is shown
// without the advertisement filter: a member's trailer would cut off every
// member after it.
TDisplayOptions DisplayOptionsOf(const TOptions& options, bool digest = false);

// Non-empty, holds ">", and its first ">" (counting from 1) stands at most
// at a third of its length: "> x" and ">> x" are quote lines, "x > y",
// "ab > c", ">" and ">>" are not.
bool IsQuoteLine(std::u16string_view line);

// Every run of empty lines shrinks to one.
void DeleteDoubleReturns(TWideLines& lines);

struct TBodyView {
  TWideLines Lines;
  std::vector<bool> Quote;  // per line: set in italics
};

// The body as the pane shows it. Read-only: lines with double returns
// deleted (when the option says so), the filters applied, quote lines
// marked (when the option says so). Editable: the text as it is.
TBodyView MakeBodyView(std::u16string_view text, bool readOnly, const TDisplayOptions& options);

struct TAttachmentInfo {
  std::size_t Part = 0;     // index into the message's parts
  std::string FileName;     // safe to create in any folder (UTF-8)
  std::string ContentType;  // lower case
  std::uint64_t Size = 0;   // decoded bytes
};

// The message's attachments in part order, named as they are saved: the
// base name of what the message says, cleaned by CleanFileName, a generic
// name when nothing is left, and a number added to names that repeat.
std::vector<TAttachmentInfo> MesgAttachments(const TMimeMessage& message);

struct TMesgDisplay {
  bool ReadOnly = true;  // not an unsent message of the program's own
  TCharsetNumber Charset = 0;
  int CharsetIndex = -1;  // in CharsetList(); -1 when not listed
  std::u16string Subject, FromRealName, FromEmail, ToRealName, ToEmail, Date;
  std::u16string SenderText;  // "Name <address>", kept for saving
  std::u16string To, CC, BC, Sender, ReplyTo, Organization, NewsGroups;
  std::u16string RawHeaders;  // the header lines as received
  TBodyFormat BodyFormat = TBodyFormat::Plain;
  std::string RtfBytes;  // an RTF body as stored, for a formatted view
  TBodyView Body;
  std::vector<TAttachmentInfo> Attachments;
};

// forced: the charset the user chose, which then decodes every field and
// the body; otherwise the message's own label does.
TMesgDisplay DisplayMesg(const TMimeMessage& message, const TDisplayOptions& options,
                         std::optional<TCharsetNumber> forced = std::nullopt);

// An address list as the fields show it: "Name <address>" joined by ", ".
std::u16string AddressListText(std::string_view raw, TCharsetNumber number);

}  // namespace quenby
