/*
 * Turns the pane's fields back into a message or a UTF-8 text file, and derives save names.
 * StoreMesg replaces every header line and encodes the fields and body lines with the display's
 * charset number. It writes that charset's label into the message. SaveMesgAsText writes the
 * labelled field lines, an empty line and the body through the safe writer, without a backup.
 */
#include "text/MesgSave.h"

#include <ctime>

#include "platform/LegacyCodePage.h"
#include "platform/Paths.h"
#include "settings/GlobStrings.h"
#include "settings/LanguageKeys.h"
#include "settings/SafeFileWriter.h"
#include "text/CharsetConvert.h"
#include "text/MesgDates.h"
#include "text/MesgUtils.h"
#include "text/MimeMessage.h"

namespace quenby {

namespace {

std::u16string Label(const lang::TLangKey& key) {
  std::u16string text = LangText(key);
  return text.empty() ? std::u16string(key.Name) : text;
}

// The byte count of a name component, and of the ".eml" it gets.
constexpr std::size_t kMaxName = 255;
constexpr std::string_view kEml = ".eml";

bool HasAnyExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  for (std::string_view ext : extensions)
    if (HasExtension(name, ext)) return true;
  return false;
}

}  // namespace

std::string ProposedMesgFileName(std::u16string_view subject) {
  std::u16string text(subject);
  // Each match is replaced by three characters, so positions stay valid and the scan goes on after
  // it: "Re:Re: x" becomes "re re  x".
  for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
    const std::u16string_view three(text.data() + at, 3);
    if ((three[0] == u'r' || three[0] == u'R') && (three[1] == u'e' || three[1] == u'E') &&
        three[2] == u':')
      text.replace(at, 3, u"re ");
  }
  std::string name = CleanFileName(WideToUtf8(text));
  if (HasAnyExtension(name, {".eml", ".msg", ".txt"})) name.resize(name.size() - kEml.size());
  // Cut before the character the limit falls in, never inside a UTF-8 sequence.
  if (std::size_t cut = kMaxName - kEml.size(); name.size() > cut) {
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  // An empty result becomes "_", so no blank name is proposed.
  return name.empty() ? std::string("_") : name;
}

std::string EmlFileName(const std::string& path) {
  if (HasExtension(path, kEml)) return path;
  // ".msg" and ".eml" have the same length, so dropping kEml.size() bytes removes the ".msg".
  if (HasExtension(path, ".msg")) return path.substr(0, path.size() - kEml.size()) + ".eml";
  return path + ".eml";
}

std::string CharsetLabel(TCharsetNumber number) {
  const std::string_view name = CharsetName(CanonicalCharset(number));
  return name.empty() ? LegacyCodePage() : std::string(name);
}

TWideLines MesgFieldLines(const TMesgDisplay& fields) {
  namespace f = lang::mesg_fields;
  TWideLines lines;
  const auto add = [&lines](const lang::TLangKey& key, const std::u16string& value) {
    lines.push_back(Label(key) + u": " + value);
  };
  add(f::From, fields.SenderText);
  add(f::To, fields.To);
  // From, To, Subject and Date are written even when empty; CC and BC only when set.
  if (!fields.CC.empty()) add(f::CC, fields.CC);
  if (!fields.BC.empty()) add(f::BC, fields.BC);
  add(f::Subject, fields.Subject);
  add(f::Date, fields.Date);
  return lines;
}

void SaveMesgAsText(const std::string& path, const TMesgDisplay& fields) {
  std::u16string text;
  const auto line = [&text](const std::u16string& value) { text.append(value).append(u"\r\n"); };
  for (const std::u16string& field : MesgFieldLines(fields)) line(field);
  // The empty line separates the fields from the body; every line, the last body line too, ends
  // with CR LF.
  line({});
  for (const std::u16string& body : fields.Body.Lines) line(body);
  TSafeWriteOptions options;
  options.Backup = false;
  SaveFileWhole(path, WideToUtf8(text), options);
}

void StoreMesg(const TMesgDisplay& fields, TMimeMessage& message) {
  const TCharsetNumber n = fields.Charset;
  const auto bytes = [n](const std::u16string& text) { return WideToCharset(text, n); };
  THeaderLines& headers = message.Headers();
  // Clearing first drops every header of the previous state, so a field emptied in the pane leaves
  // no header behind.
  headers.Clear();
  SetXMailer(&message);
  SetUnsentMark(&message);
  // Written out explicitly: the writer would otherwise leave the message
  // without a date.
  headers.Set("Date", RfcDateStr(std::time(nullptr)));
  const auto set = [&](std::string_view name, const std::u16string& value) {
    if (value.empty()) return;
    // A pasted line break must not start a header line of its own.
    std::string raw = bytes(value);
    for (char& c : raw)
      if (c == '\r' || c == '\n') c = ' ';
    headers.Set(name, raw);
  };
  set("From", fields.SenderText);
  set("To", fields.To);
  set("Cc", fields.CC);
  set("Bcc", fields.BC);
  set("Subject", fields.Subject);
  set("Sender", fields.Sender);
  set("Reply-To", fields.ReplyTo);
  set("Organization", fields.Organization);
  set("Newsgroups", fields.NewsGroups);
  // The label comes from the same number that encodes the fields and body lines, so the message
  // declares the bytes it holds.
  message.SetCharSet(CharsetLabel(n));
  std::vector<std::string> lines;
  lines.reserve(fields.Body.Lines.size());
  for (const std::u16string& line : fields.Body.Lines) lines.push_back(bytes(line));
  message.SetBodyLines(std::move(lines));
}

}  // namespace quenby
