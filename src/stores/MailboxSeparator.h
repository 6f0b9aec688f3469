#pragma once
// Which lines of a Unix mailbox start a message. A line that begins with
// "From " starts one when it is the first line or follows an empty line,
// and also, wherever it stands, when the whole line has the form of a
// separator line: Eudora and other writers put the separator straight
// after the previous message's last line. The reader and the writer's
// quoting both ask here, so a written mailbox reads back alike.

#include <cstddef>
#include <string_view>

namespace quenby {

inline constexpr std::string_view kMailboxSeparator = "From ";

// Whether the line at the start of text (up to its first CR or LF, or the
// end of text) is a whole separator line: "From ", a sender token without
// blanks (empty when the writer knew no sender), then a date as mailbox
// writers put it: weekday, month, day, time with or without seconds, the
// year, a time zone before or after the year, optionally followed by
// "remote from" and a host.
bool IsSeparatorLine(std::string_view text);

// Whether the "From " at p, a line start after the first, follows an
// empty line. Lines end at LF, CR LF or CR alone.
bool FollowsEmptyLine(std::string_view bytes, std::size_t p);

}  // namespace quenby
