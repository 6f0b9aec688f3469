#include "text/MimeSpans.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quenby {
namespace {

constexpr std::size_t kMaxBoundary = 1000;
constexpr std::size_t kMaxPlainValue = 2000;

bool IsLwsp(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool AllLwsp(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsLwsp);
}

enum class TBoundaryLine { None, Open, Close };

// GMime's test of a line (without its LF): "--boundary", or "--boundary--"
// for the closing one, then blanks only.
TBoundaryLine BoundaryLine(std::string_view line, std::string_view boundary) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < boundary.size() + 2 || line.substr(0, 2) != "--" ||
      line.substr(2, boundary.size()) != boundary)
    return TBoundaryLine::None;
  const std::string_view rest = line.substr(boundary.size() + 2);
  if (rest.substr(0, 2) == "--" && AllLwsp(rest.substr(2))) return TBoundaryLine::Close;
  return AllLwsp(rest) ? TBoundaryLine::Open : TBoundaryLine::None;
}

bool IsFieldNameChar(char c) {
  return c > ' ' && c < 127 && c != ':';
}

// RFC 2045's token characters, without '*' (RFC 2231's parameter forms).
bool IsTokenChar(char c) {
  return c > ' ' && c < 127 && std::strchr("()<>@,;:\\\"/[]?=*", c) == nullptr;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Reads the characters of a kind at value[at...], moving at past them.
template <class F>
std::string_view Take(std::string_view value, std::size_t& at, F&& kind) {
  const std::size_t start = at;
  while (at < value.size() && kind(value[at])) ++at;
  return value.substr(start, at - start);
}

void SkipLwsp(std::string_view value, std::size_t& at) {
  (void)Take(value, at, IsLwsp);
}

}  // namespace

std::optional<std::vector<TBodyPart>> SplitMultipart(std::string_view body,
                                                     std::string_view boundary,
                                                     const std::vector<std::string>& outer,
                                                     std::size_t endLineEnd) {
  // GMime scans through a buffer of a few kilobytes, which a boundary line
  // far beyond the standard's 70 characters may not fit.
  if (boundary.size() > kMaxBoundary) return std::nullopt;
  // GMime tries the innermost boundary first and the splits here the
  // outermost: the order matters only when one boundary begins another.
  for (const std::string& other : outer)
    if (other.starts_with(boundary) || boundary.starts_with(other)) return std::nullopt;
  std::vector<TBodyPart> split;
  bool open = false;
  std::size_t partStart = 0;
  for (std::size_t pos = 0; pos < body.size();) {
    const std::size_t lf = body.find('\n', pos);
    const std::size_t end = lf == std::string_view::npos ? body.size() : lf;
    const std::size_t next = lf == std::string_view::npos ? body.size() : lf + 1;
    const std::string_view line = body.substr(pos, end - pos);
    const TBoundaryLine kind =
        line.starts_with("--") ? BoundaryLine(line, boundary) : TBoundaryLine::None;
    if (kind == TBoundaryLine::None) {
      pos = next;
      continue;
    }
    // A closing line right after an opening one ends the parts; an
    // opening one there GMime's parser reads in ways of its own.
    if (open && pos == partStart)
      return kind == TBoundaryLine::Close ? std::optional(split) : std::nullopt;
    // The line end before the boundary line is the boundary's; GMime
    // takes as many bytes as the boundary line's own line end has.
    const std::size_t lineEnd = end > pos && body[end - 1] == '\r' ? 2 : 1;
    if (open) split.push_back({body.substr(partStart, pos - partStart), lineEnd});
    if (kind == TBoundaryLine::Close) return split;
    open = true;
    partStart = pos = next;
  }
  if (open) {
    // An empty last part is no part at the message's end; before an outer
    // boundary line, GMime's parser may end every multipart there.
    if (partStart < body.size())
      split.push_back({body.substr(partStart), endLineEnd});
    else if (endLineEnd != 0)
      return std::nullopt;
  }
  return split;
}

std::optional<TPartSpan> SplitPart(const TBodyPart& part) {
  const std::string_view bytes = part.Bytes;
  TPartSpan span;
  const char* valueEnd = nullptr;  // of the last field, folds included
  for (std::size_t pos = 0;;) {
    const std::size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) return std::nullopt;  // no empty line
    std::string_view line = bytes.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) return std::nullopt;
    if (line.empty()) {
      if (!span.Fields.empty())
        span.Fields.back().Value = {span.Fields.back().Value.data(), valueEnd};
      span.Content = bytes.substr(lf + 1);
      span.LineEnd = part.LineEnd;
      return span;
    }
    if (line.front() == ' ' || line.front() == '\t') {
      if (span.Fields.empty()) return std::nullopt;
    } else {
      const std::size_t colon = line.find(':');
      if (colon == 0 || colon == std::string_view::npos ||
          !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       IsFieldNameChar))
        return std::nullopt;
      if (!span.Fields.empty())
        span.Fields.back().Value = {span.Fields.back().Value.data(), valueEnd};
      span.Fields.push_back({line.substr(0, colon), line.substr(colon + 1)});
    }
    valueEnd = line.data() + line.size();
    pos = lf + 1;
  }
}

const std::string* TPlainField::Parameter(std::string_view name) const {
  for (const auto& [key, value] : Parameters)
    if (key == name) return &value;
  return nullptr;
}

std::optional<TPlainField> ReadPlainField(std::string_view value, bool type) {
  // A longer value (a boundary the splits do not take, a crafted list of
  // countless parameters) is not read here at all.
  if (value.size() > kMaxPlainValue) return std::nullopt;
  TPlainField field;
  std::size_t at = 0;
  SkipLwsp(value, at);
  std::string main(Take(value, at, IsTokenChar));
  if (type) {
    if (main.empty() || at == value.size() || value[at] != '/') return std::nullopt;
    ++at;
    const std::string_view subtype = Take(value, at, IsTokenChar);
    if (subtype.empty()) return std::nullopt;
    main.append("/").append(subtype);
  }
  if (main.empty()) return std::nullopt;
  field.Main = LowerAscii(main);
  for (;;) {
    SkipLwsp(value, at);
    if (at == value.size()) return field;
    if (value[at] != ';') return std::nullopt;
    ++at;
    SkipLwsp(value, at);
    if (at == value.size()) return field;  // a trailing ";"
    std::string name = LowerAscii(Take(value, at, IsTokenChar));
    SkipLwsp(value, at);
    if (name.empty() || at == value.size() || value[at] != '=' || field.Parameter(name))
      return std::nullopt;
    ++at;
    SkipLwsp(value, at);
    std::string_view text;
    if (at < value.size() && value[at] == '"') {
      ++at;
      text =
          Take(value, at, [](char c) { return c != '"' && c != '\\' && c != '\r' && c != '\n'; });
      if (at == value.size() || value[at] != '"') return std::nullopt;
      ++at;
    } else {
      text = Take(value, at, IsTokenChar);
      if (text.empty()) return std::nullopt;
    }
    // What may hold an encoded word, which GMime decodes.
    if (const std::size_t open = text.find("=?");
        open != std::string_view::npos && text.find("?=", open + 2) != std::string_view::npos)
      return std::nullopt;
    field.Parameters.emplace_back(std::move(name), std::string(text));
  }
}

std::string_view LeafContent(const TPartSpan& span) {
  std::string_view content = span.Content;
  content.remove_suffix(std::min(span.LineEnd, content.size()));
  return content;
}

}  // namespace quenby
