#include "text/AttachmentScan.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quenby {
namespace {

// As deep as the full parse follows nested parts.
constexpr int kMaxDepth = 64;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithAscii(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameAscii(s.substr(0, prefix.size()), prefix);
}

// The value before the first ";": a media type or a disposition.
std::string_view MainValue(std::string_view value) {
  return Trim(value.substr(0, value.find(';')));
}

// The parameters after the main value, each as "name=value".
template <class F>
void ForEachParameter(std::string_view value, F&& onParameter) {
  std::size_t at = value.find(';');
  while (at != std::string_view::npos && at < value.size()) {
    ++at;
    std::size_t end = at;
    bool quoted = false;
    for (; end < value.size(); ++end) {
      const char c = value[end];
      if (quoted && c == '\\')
        ++end;  // the escaped character
      else if (c == '"')
        quoted = !quoted;
      else if (c == ';' && !quoted)
        break;
    }
    end = std::min(end, value.size());
    const std::string_view parameter = Trim(value.substr(at, end - at));
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos)
      if (onParameter(Trim(parameter.substr(0, equals)), Trim(parameter.substr(equals + 1))))
        return;
    at = end;
  }
}

// Whether the parameter is there, also in its RFC 2231 forms ("name*",
// "name*0").
bool HasParameter(std::string_view value, std::string_view name) {
  bool found = false;
  ForEachParameter(value, [&](std::string_view key, std::string_view) {
    found = SameAscii(key, name) ||
            (StartsWithAscii(key, name) && key.size() > name.size() && key[name.size()] == '*');
    return found;
  });
  return found;
}

// A view into contentType.
std::string_view Boundary(std::string_view contentType) {
  std::string_view boundary;
  ForEachParameter(contentType, [&](std::string_view key, std::string_view value) {
    if (!SameAscii(key, "boundary")) return false;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    boundary = value;
    return true;
  });
  return boundary;
}

bool LeafIsAttachment(const THeaderLines& headers, std::string_view contentType,
                      std::string_view type) {
  std::string scratch;
  const std::string_view disposition = Unfolded(headers.RawValue("Content-Disposition"), scratch);
  if (SameAscii(MainValue(disposition), "attachment") || HasParameter(disposition, "filename"))
    return true;
  if (HasParameter(contentType, "name")) return true;
  return !StartsWithAscii(type, "text/");
}

// Where the boundary line "--boundary" starts at or after from, at the start
// of a line and followed by "--", blanks or the line's end; npos for none.
std::size_t FindDelimiter(std::string_view body, std::string_view boundary, std::size_t from) {
  // Searched by the boundary's start: one far longer than the standard's 70
  // characters would make every search pay for the long needle.
  const std::string_view probe = boundary.substr(0, 64);
  for (from += 2; from < body.size();) {
    const void* hit = memmem(body.data() + from, body.size() - from, probe.data(), probe.size());
    if (!hit) break;
    const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - body.data());
    const std::size_t at = p - 2;  // from is at least 2
    const std::size_t after = p + boundary.size();
    const bool lineStart = at == 0 || body[at - 1] == '\n' || body[at - 1] == '\r';
    if (lineStart && body.substr(at, 2) == "--" && body.substr(p, boundary.size()) == boundary &&
        (after == body.size() || body[after] == '-' || IsBlank(body[after])))
      return at;
    from = p + 1;
  }
  return std::string_view::npos;
}

std::size_t LineEnd(std::string_view body, std::size_t from) {
  const std::size_t lf = body.find('\n', from);
  return lf == std::string_view::npos ? body.size() : lf + 1;
}

// What a scan of the body, or of its first bytes only, found.
enum class TFound {
  No,
  Yes,
  Open  // the parts run on past the bytes at hand
};

// cut: body is only the first bytes of the body; a part that runs to its
// end may go on, and headers cut off are not judged.
TFound Scan(const THeaderLines& headers, std::string_view body, bool cut, bool inDigest,
            int depth) {
  std::string scratch;
  const std::string_view contentType = Unfolded(headers.RawValue("Content-Type"), scratch);
  std::string_view type = MainValue(contentType);
  if (type.empty()) type = inDigest ? "message/rfc822" : "text/plain";
  if (!StartsWithAscii(type, "multipart/"))
    return LeafIsAttachment(headers, contentType, type) ? TFound::Yes : TFound::No;
  if (depth >= kMaxDepth) return TFound::No;
  const std::string_view boundary = Boundary(contentType);
  if (boundary.empty()) return TFound::No;
  const std::size_t delimiterSize = 2 + boundary.size();
  const bool digest = SameAscii(type, "multipart/digest");
  THeaderLines partHeaders;  // one for all parts: their lines' strings are reused
  std::size_t at = FindDelimiter(body, boundary, 0);
  while (at != std::string_view::npos) {
    // The closing delimiter ends the parts; the epilogue is no part.
    if (body.substr(at + delimiterSize, 2) == "--") return TFound::No;
    const std::size_t start = LineEnd(body, at);
    const std::size_t next = FindDelimiter(body, boundary, start);
    std::string_view part =
        body.substr(start, next == std::string_view::npos ? body.npos : next - start);
    const bool partCut = cut && next == std::string_view::npos;
    const std::size_t headerEnd = partHeaders.Parse(part);
    // A header block without its end may lose a line to the cut.
    if (partCut && headerEnd >= part.size()) return TFound::Open;
    part.remove_prefix(std::min(part.size(), headerEnd));
    const TFound found = Scan(partHeaders, part, partCut, digest, depth + 1);
    if (found != TFound::No) return found;
    at = next;
  }
  return cut ? TFound::Open : TFound::No;
}

}  // namespace

bool HasAttachmentPart(const THeaderLines& headers, std::string_view body) {
  return Scan(headers, body, false, false, 0) == TFound::Yes;
}

std::optional<bool> AttachmentPartInPrefix(const THeaderLines& headers,
                                           std::string_view bodyStart) {
  const TFound found = Scan(headers, bodyStart, true, false, 0);
  if (found == TFound::Open) return std::nullopt;
  return found == TFound::Yes;
}

}  // namespace quenby
