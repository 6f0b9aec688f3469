#include "cli/Printer.h"

#include <ctime>

namespace quenby::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at text[i]; 0 when the bytes there
// are not one (overlong forms and surrogates included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// A terminal acts on control characters (ESC starts a command sequence):
// C0 controls, DEL and the C1 controls U+0080 to U+009F are written as
// \xNN or \u00NN, never raw. Returns the bytes of text[i] it consumed; 0
// when text[i] is no control character.
std::size_t PutControl(std::ostream& out, std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) {
    out << "\\x" << kHex[c >> 4] << kHex[c & 15];
    return 1;
  }
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) {
      out << "\\u00" << kHex[next >> 4] << kHex[next & 15];
      return 2;
    }
  }
  return 0;
}

// A field never breaks the line structure: tabs, line ends and the
// backslash itself are escaped, and so are the other control characters.
void PutEscaped(std::ostream& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    switch (text[i]) {
      case '\t': out << "\\t"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\\': out << "\\\\"; break;
      default:
        if (const std::size_t used = PutControl(out, text, i)) {
          i += used;
          continue;
        }
        out << text[i];
    }
    ++i;
  }
}

// Tabs and line ends become spaces; other control characters are escaped.
// Runs of other bytes are written at once: a listing writes every field.
void PutLine(std::ostream& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
           text[run] != 0x7F && static_cast<unsigned char>(text[run]) != 0xC2)
      ++run;
    out.write(text.data() + i, static_cast<std::streamsize>(run - i));
    if ((i = run) == text.size()) break;
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '\r') {
      out << ' ';
    } else if (const std::size_t used = PutControl(out, text, i)) {
      i += used;
      continue;
    } else {
      out << c;
    }
    ++i;
  }
}

// Always valid UTF-8, as JSON must be: bytes that are not (file names are
// bytes as the file system keeps them) become U+FFFD.
void PutJsonString(std::ostream& out, std::string_view text) {
  out << '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out << "\\u00" << kHex[u >> 4] << kHex[u & 15];
        } else if (const std::size_t length = Utf8Length(text, i)) {
          out.write(text.data() + i, static_cast<std::streamsize>(length));
          i += length;
          continue;
        } else {
          out << "\xEF\xBF\xBD";
        }
    }
    ++i;
  }
  out << '"';
}

}  // namespace

std::string TPrinter::FormatFileTime(std::uint64_t fileTime) {
  // 100-ns units from 1601-01-01 to Unix seconds.
  constexpr std::int64_t kUnixEpoch = 11'644'473'600;
  if (fileTime == 0) return {};
  // Rounded to the nearest second, as the stored time is closest to it.
  const std::time_t seconds =
      static_cast<std::time_t>((fileTime + 5'000'000) / 10'000'000) - kUnixEpoch;
  std::tm utc{};
  if (!::gmtime_r(&seconds, &utc)) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return {};
  return text;
}

void TPrinter::TextLine(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t used = text[i] == '\t' ? 0 : PutControl(Out_, text, i);
    if (used == 0) Out_ << text[i++];
    i += used;
  }
  Out_ << '\n';
}

void TPrinter::Table(const std::vector<std::string>& columns, bool header) {
  Columns_ = columns;
  if (!header || Json_) return;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) Out_ << '\t';
    PutEscaped(Out_, columns[i]);
  }
  Out_ << '\n';
}

void TPrinter::JsonRow(const std::vector<TField>& fields) {
  Out_ << '{';
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) Out_ << ',';
    PutJsonString(Out_, i < Columns_.size() ? Columns_[i] : std::to_string(i));
    Out_ << ':';
    const TField& f = fields[i];
    switch (f.Kind) {
      case TField::TKind::Text:
      case TField::TKind::Line: PutJsonString(Out_, f.Text); break;
      case TField::TKind::Integer:
      case TField::TKind::Flags: Out_ << f.Number; break;
      case TField::TKind::FileTime:
        if (const std::string time = FormatFileTime(f.Time); !time.empty())
          PutJsonString(Out_, time);
        else
          Out_ << "null";
        break;
    }
  }
  Out_ << "}\n";
}

void TPrinter::Row(const std::vector<TField>& fields) {
  if (Json_) return JsonRow(fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) Out_ << '\t';
    const TField& f = fields[i];
    switch (f.Kind) {
      case TField::TKind::Text: PutEscaped(Out_, f.Text); break;
      case TField::TKind::Line: PutLine(Out_, f.Text); break;
      case TField::TKind::Integer: Out_ << f.Number; break;
      case TField::TKind::Flags:
        Out_ << "0x" << std::hex << std::uppercase << f.Number << std::dec << std::nouppercase;
        break;
      case TField::TKind::FileTime: Out_ << FormatFileTime(f.Time); break;
    }
  }
  Out_ << '\n';
}

void TPrinter::Bytes(std::string_view data) {
  Out_.write(data.data(), std::streamsize(data.size()));
}

void TPrinter::Usage(std::string_view text, bool toError) {
  (toError ? Err_ : Out_) << text;
}

void TPrinter::Error(std::string_view message) {
  Err_ << "quenby: " << message << '\n';
}

void TPrinter::Warning(std::string_view message) {
  Warned_ = true;
  Err_ << "quenby: warning: " << message << '\n';
}

}  // namespace quenby::cli
