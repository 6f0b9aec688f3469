#include "stores/MailboxScan.h"

#include <cstdint>
#include <cstring>

#include "stores/MailboxSeparator.h"

namespace quenby {
namespace {

constexpr std::string_view kSeparator = kMailboxSeparator;

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

bool HasLineEnd(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i)
    if (IsLineEnd(bytes[i])) return true;
  return false;
}

// The offset after the line that begins at from: past its line end.
std::size_t NextLine(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') return i + 1;
    if (bytes[i] == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return bytes.size();
}

// The next separator at or after from; bytes.size() when none. Before
// the end (!atEnd), a last line that is not whole is not decided: the
// caller scans it again with more bytes.
std::size_t FindSeparator(std::string_view bytes, std::size_t from, bool atEnd) {
  while (from < bytes.size()) {
    // memchr on the first letter and a compare outrun memmem several times
    // over on mail, where "F" is rare.
    const void* hit = std::memchr(bytes.data() + from, kSeparator[0], bytes.size() - from);
    if (!hit) break;
    const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
    if (bytes.compare(p, kSeparator.size(), kSeparator) != 0) {
      from = p + 1;
      continue;
    }
    if (p == 0) return p;
    if (IsLineEnd(bytes[p - 1])) {
      if (FollowsEmptyLine(bytes, p)) return p;
      if (!atEnd && !HasLineEnd(bytes, p)) break;
      if (IsSeparatorLine(bytes.substr(p))) return p;
    }
    from = p + 1;
  }
  return bytes.size();
}

// The text with one more ">" before each line that the reader would take as
// a separator where the text stands in a mailbox: after the writer's
// separator line, so its first line follows a line that is not empty.
void AppendQuoted(std::string_view text, std::string& out) {
  std::size_t copied = 0;
  for (std::size_t from = 0; from < text.size();) {
    const void* hit =
        memmem(text.data() + from, text.size() - from, kSeparator.data(), kSeparator.size());
    if (!hit) break;
    const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    const bool separates = p == 0 ? IsSeparatorLine(text)
                                  : IsLineEnd(text[p - 1]) && (FollowsEmptyLine(text, p) ||
                                                               IsSeparatorLine(text.substr(p)));
    if (separates) {
      out.append(text, copied, p - copied).push_back('>');
      copied = p;
    }
    from = p + kSeparator.size();
  }
  out.append(text, copied, std::string_view::npos);
}

// Whether text ends with an empty line (two line ends in a row).
bool EndsWithEmptyLine(std::string_view text) {
  std::size_t end = text.size();
  const auto dropLineEnd = [&] {
    if (end > 0 && text[end - 1] == '\n')
      --end;
    else if (end > 0 && text[end - 1] == '\r')
      --end;
    else
      return false;
    if (end > 0 && text[end - 1] == '\r' && text[end] == '\n') --end;
    return true;
  };
  return dropLineEnd() && (end == 0 || dropLineEnd());
}

// How many of the positions 0 to size - 1 match. Byte-wide counts over short
// blocks let the compiler compare and add 16 or more bytes at a time.
template <class Match>
std::size_t CountWhere(std::size_t size, Match match) {
  constexpr std::size_t kBlock = 240;  // below 256: a byte cannot overflow
  std::size_t total = 0, i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    std::uint8_t block = 0;
    for (std::size_t j = 0; j < kBlock; ++j) block += match(i + j) ? 1 : 0;
    total += block;
  }
  for (; i < size; ++i) total += match(i) ? 1 : 0;
  return total;
}

// The text as stored, or with headOnly its header block only, into out when
// given; the result is how many bytes of text that took.
std::size_t StoreLines(std::string_view text, std::string* out, bool headOnly) {
  if (out) out->clear();
  if (out && !headOnly) out->reserve(text.size() + text.size() / 16 + 2);
  // Without a lone CR, lines go from LF to LF by memchr; CR LF is cut to
  // the line and CR LF again.
  bool loneCr = false;
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos && !loneCr;
       cr = text.find('\r', cr + 1))
    loneCr = cr + 1 == text.size() || text[cr + 1] != '\n';
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t next;
    if (loneCr) {
      next = NextLine(text, from);
    } else {
      const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
      next = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1
                : text.size();
    }
    std::size_t end = next;
    if (end > from && text[end - 1] == '\n') --end;
    if (end > from && text[end - 1] == '\r') --end;
    if (out) out->append(text, from, end - from).append("\r\n");
    // The header block ends with the first empty line after the first line.
    if (headOnly && end == from && from > 0) return next;
    from = next;
  }
  return text.size();
}

}  // namespace

bool IsBinaryMailbox(std::string_view head) {
  return head.substr(0, 4) == "JMF6";
}

std::size_t ScanMailbox(std::string_view bytes, bool atEnd,
                        const std::function<void(const TMailboxSpan&)>& onMessage) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const bool separated = bytes.substr(start, kSeparator.size()) == kSeparator;
    // A separator line is never empty, so the line after it is never one.
    const std::size_t text = separated ? NextLine(bytes, start) : start;
    const std::size_t next = FindSeparator(bytes, separated ? text : start + 1, atEnd);
    if (next == bytes.size() && !atEnd) return start;
    onMessage({static_cast<std::int64_t>(start), static_cast<std::int64_t>(text),
               static_cast<std::int64_t>(next)});
    start = next;
  }
  return bytes.size();
}

void AppendMailboxText(std::string_view text, std::string& out) {
  const std::size_t begin = out.size();
  AppendQuoted(text, out);
  // A message without a final line end must not run into the next one.
  if (text.empty() || !IsLineEnd(text.back())) out.append("\r\n");
  if (!EndsWithEmptyLine(std::string_view(out).substr(begin))) out.append("\r\n");
}

void StoredMailboxText(std::string_view text, std::string& out) {
  StoreLines(text, &out, false);
}

std::size_t StoredMailboxHead(std::string_view text, std::string& out) {
  return StoreLines(text, &out, true);
}

std::size_t MailboxHeadSize(std::string_view text) {
  return StoreLines(text, nullptr, true);
}

bool HasLoneCr(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return false;
  const std::size_t cr = CountWhere(text.size(), [&](std::size_t i) { return text[i] == '\r'; });
  return cr != CountWhere(text.size() - 1,
                          [&](std::size_t i) { return text[i] == '\r' && text[i + 1] == '\n'; });
}

std::size_t StoredMailboxSize(std::string_view text) {
  // Every line end becomes CR LF and a last line without one gains it: one
  // byte more for each LF or CR, one less for each pair that was CR LF.
  const std::size_t lf = CountWhere(text.size(), [&](std::size_t i) { return text[i] == '\n'; });
  std::size_t cr = 0, crLf = 0;
  if (text.find('\r') != std::string_view::npos) {
    cr = CountWhere(text.size(), [&](std::size_t i) { return text[i] == '\r'; });
    crLf = CountWhere(text.size() - 1,
                      [&](std::size_t i) { return text[i] == '\r' && text[i + 1] == '\n'; });
  }
  const bool open = !text.empty() && !IsLineEnd(text.back());
  return text.size() + lf + cr - 2 * crLf + (open ? 2 : 0);
}

}  // namespace quenby
