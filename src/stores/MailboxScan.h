#pragma once
// The split of a Unix mailbox into its messages, and the text that the
// writer puts after its separator line. Which lines are separators is
// MailboxSeparator.h's rule; lines end at LF, CR LF or CR alone. Nothing
// else is looked at (no Content-Length, no unquoting).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quenby {

struct TMailboxSpan {
  std::int64_t Offset;     // the separator line's first byte (the text's own for a headless text)
  std::int64_t TextStart;  // after the separator line's end
  std::int64_t TextEnd;    // the next separator's first byte, or the end of the bytes
};

// The head of a binary mailbox of the older kind, which is not text.
bool IsBinaryMailbox(std::string_view head);

// Reports, in order, every message of bytes, which begin at a message start
// (the file's start or a separator line); offsets are relative to bytes.
// The last message is only reported when atEnd: otherwise its end is not
// known yet and the result is its start, from which the caller scans again
// with more bytes. With atEnd the result is bytes.size(). A text before the
// first separator is a message without separator (Offset == TextStart).
std::size_t ScanMailbox(std::string_view bytes, bool atEnd,
                        const std::function<void(const TMailboxSpan&)>& onMessage);

// What the writer appends after its separator line for a message's text:
// the text with one more ">" before exactly the lines that the reader would
// take as separators there, a line end after a last line without one, then
// an empty line unless the text already ends with one. Reading it back
// gives the one message.
void AppendMailboxText(std::string_view text, std::string& out);

// A message's text as it is stored: every line followed by CR LF (a last
// line without line end included). Replaces out.
void StoredMailboxText(std::string_view text, std::string& out);

// The stored form of the text's header block: its lines up to the first
// empty line after the first line, or all of them. Replaces out; the result
// is how many bytes of text that took, so the stored form of the rest is
// StoredMailboxText of text.substr(result).
std::size_t StoredMailboxHead(std::string_view text, std::string& out);
// How many bytes of text StoredMailboxHead takes.
std::size_t MailboxHeadSize(std::string_view text);

// The size of StoredMailboxText's result, counted without making it.
std::size_t StoredMailboxSize(std::string_view text);

// Whether a CR in text ends a line by itself. Without one, text's lines are
// those of its stored form, line ends aside.
bool HasLoneCr(std::string_view text);

}  // namespace quenby
