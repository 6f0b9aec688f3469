/*
 * Picks which part of a parsed message is shown as its body, then decodes it to UTF-16 or UTF-8
 * text. ChooseMesgBody ranks the text parts, joins the chosen lines with CR LF, and records the
 * charset and format. DecodeMesgBody reads RTF through the RTF reader, turns HTML into lines, or
 * decodes plain bytes and trims them. The UTF-8 and line functions build on that result.
 */
#include "text/MesgBody.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "settings/WideText.h"
#include "text/CharsetConvert.h"
#include "text/HtmlToText.h"
#include "text/MimeMessage.h"
#include "text/RtfReader.h"

namespace quenby {

namespace {

// Lower is preferred.
int Preference(std::string_view type) {
  // An empty type ranks with text/plain, so a part without a type counts as plain; any unlisted
  // type ranks 3, after HTML.
  if (type.empty() || type == "text/plain") return 0;
  if (type == "text/rtf") return 1;
  if (type == "text/html") return 2;
  return 3;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Counting two bytes per line is one pair more than the join needs, so one reservation covers
  // it.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

TBodyFormat FormatOf(std::string_view type, std::string_view bytes) {
  if (type == "text/html") return TBodyFormat::Html;
  if (type == "text/rtf") return TBodyFormat::Rtf;
  // A body of any other type is still RTF when its first non-blank bytes read as RTF; an all-blank
  // body stays Plain.
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && IsRtfText(bytes.substr(start))) return TBodyFormat::Rtf;
  return TBodyFormat::Plain;
}

std::u16string Join(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u'\n';
    text += lines[i];
  }
  return text;
}

std::u16string RtfPlainText(std::string_view bytes) {
  std::u16string text;
  const TStyledText styled = ReadRtf(bytes);
  for (std::size_t p = 0; p < styled.Paragraphs.size(); ++p) {
    if (p > 0) text += u'\n';
    for (const TTextRun& run : styled.Paragraphs[p].Runs) text += run.Text;
  }
  // Paragraphs are joined by LF, and U+2028 separators inside a paragraph also become LF, so the
  // text splits at LF alone.
  for (char16_t& c : text)
    if (c == u'\u2028') c = u'\n';
  return text;
}

// Both ends without characters up to the blank (codes 0-32).
template <class TText>
TText Trimmed(TText text) {
  // The code is compared unsigned, so a byte of 0x80 or above, negative as a signed char, is not a
  // blank.
  const auto blank = [](auto c) { return static_cast<std::uint32_t>(c) <= ' '; };
  std::size_t end = text.size();
  while (end > 0 && blank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && blank(text[begin])) ++begin;
  if constexpr (std::is_same_v<TText, std::string_view>) {
    return text.substr(begin, end - begin);
  } else {
    text.resize(end);
    text.erase(0, begin);
    return text;
  }
}

// Without a branch per byte, so that the loop is vectorized.
bool IsAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (const char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

TMesgBody ChooseMesgBody(const TMimeMessage& message) {
  TMesgBody body;
  const TMimePart* chosen = nullptr;
  for (const TMimePart& part : message.Parts()) {
    if (part.Kind != TMimePartKind::Text) continue;
    // Strict less-than keeps the earliest part of each rank: of two text/plain parts, the first
    // wins.
    if (!chosen || Preference(part.ContentType) < Preference(chosen->ContentType)) chosen = &part;
  }
  std::string type;
  if (chosen) {
    body.Bytes = JoinLines(chosen->Lines);
    body.Charset = chosen->Charset;
    type = chosen->ContentType;
  } else if (message.Parts().empty()) {
    body.Bytes = JoinLines(message.BodyLines());
    type = message.ContentType();
  }
  if (body.Charset.empty()) body.Charset = message.CharSet();
  body.Format = FormatOf(type, body.Bytes);
  return body;
}

std::u16string MesgBodyText(const TMimeMessage& message, std::optional<TCharsetNumber> forced) {
  return DecodeMesgBody(ChooseMesgBody(message), forced);
}

std::u16string DecodeMesgBody(const TMesgBody& body, std::optional<TCharsetNumber> forced) {
  // RTF returns before any charset is applied, so forced has no effect on it.
  if (body.Format == TBodyFormat::Rtf) return Trimmed(RtfPlainText(body.Bytes));
  std::u16string text =
      forced ? CharsetToWide(body.Bytes, *forced) : MesgTextToWide(body.Bytes, body.Charset);
  if (body.Format == TBodyFormat::Html) return Join(HtmlToTextLines(text));
  std::erase(text, u'\r');
  return Trimmed(std::move(text));
}

std::string DecodeMesgBodyUtf8(const TMesgBody& body) {
  if (body.Format != TBodyFormat::Plain || !IsAscii(body.Bytes) ||
      !MesgTextKeepsAscii(body.Charset))
    return Utf16ToUtf8(DecodeMesgBody(body));
  // Trimmed first: a CR is a blank, so the ends are the same without CRs.
  const std::string_view bytes = Trimmed(std::string_view(body.Bytes));
  std::string text;
  text.reserve(bytes.size());
  // Copies each stretch between CRs; when no CR is left, cr is clamped to the end, so the last
  // stretch is copied and the loop ends: "a\r\nb" gives "a\nb".
  for (std::size_t p = 0; p < bytes.size();) {
    const std::size_t cr = std::min(bytes.find('\r', p), bytes.size());
    text.append(bytes, p, cr - p);
    p = cr + 1;
  }
  return text;
}

std::vector<std::u16string> MesgBodyLines(const TMimeMessage& message,
                                          std::optional<TCharsetNumber> forced) {
  return SplitWideLines(MesgBodyText(message, forced));
}

std::vector<std::u16string> SplitWideLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  // A text ending in LF still gives a final empty line: "a\n" gives "a" and "".
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u'\n', start);
    lines.emplace_back(
        text.substr(start, end == std::u16string_view::npos ? text.npos : end - start));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace quenby
