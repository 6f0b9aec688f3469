/*
 * Small helpers on parsed messages, each doing nothing or returning empty for a null message. They
 * find the text to show, mark a message as the program's own unsent one, recognize message bytes,
 * and save a message through the safe writer without a backup.
 */
#include "text/MesgUtils.h"

#include <cstdlib>

#include "model/Stream.h"
#include "settings/SafeFileWriter.h"
#include "text/MimeMessage.h"

namespace quenby {

namespace {

// Takes the first Text part in order, not by the ranking ChooseMesgBody uses; with none, it
// returns the message's own body lines, even when other parts exist, and part stays null.
const std::vector<std::string>* TextSource(const TMimeMessage& message, const TMimePart** part) {
  *part = nullptr;
  for (const TMimePart& candidate : message.Parts()) {
    if (candidate.Kind != TMimePartKind::Text) continue;
    *part = &candidate;
    return &candidate.Lines;
  }
  return &message.BodyLines();
}

// Four numbers, as a file version has them: "0.1" becomes "0.1.0.0".
std::string FourPartVersion(std::string version) {
  int parts = 1;
  for (const char c : version)
    if (c == '.') ++parts;
  // A version that already has four or more parts is left as it is.
  for (; parts < 4; ++parts) version += ".0";
  return version;
}

}  // namespace

const std::string& MailerId() {
  // Built once on the first call; later calls return the same string.
  static const std::string id = "Quenby Mailer (v " + FourPartVersion(QUENBY_VERSION) + ")";
  return id;
}

bool MesgHasAttachments(const TMimeMessage* message) {
  return message && message->AttachmentCount() > 0;
}

bool IsUnsentMesg(const TMimeMessage* message) {
  return message && message->Headers().Has("Unsent");
}

bool LooksLikeMesg(std::string_view bytes) {
  if (bytes.starts_with("From ")) {
    const std::size_t end = bytes.find('\n');
    // A "From " line with nothing after it is not a message.
    if (end == std::string_view::npos) return false;
    bytes.remove_prefix(end + 1);
  }
  // A field name is printable ASCII without a colon; obsolete syntax
  // allows blanks before the colon.
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] > ' ' && bytes[at] < 127 && bytes[at] != ':') ++at;
  // The first line must start with a field name: "Subject : x" passes, while ": x" and " x:" do
  // not.
  if (at == 0) return false;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  return at < bytes.size() && bytes[at] == ':';
}

void GetMesgText(const TMimeMessage* message, std::string& text, std::string& charset) {
  text.clear();
  charset.clear();
  if (!message) return;
  const TMimePart* part = nullptr;
  const std::vector<std::string>* lines = TextSource(*message, &part);
  if (part) charset = part->Charset;
  if (charset.empty()) charset = message->CharSet();
  for (std::size_t i = 0; i < lines->size(); ++i) {
    if (i > 0) text += "\r\n";
    text += (*lines)[i];
  }
  // Bytes up to the blank are trimmed from both ends, as DecodeMesgBody trims plain text.
  std::size_t begin = 0;
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  std::size_t end = text.size();
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  text = text.substr(begin, end - begin);
}

const std::vector<std::string>* GetMesgTextLines(const TMimeMessage* message) {
  if (!message) return nullptr;
  const TMimePart* part = nullptr;
  // The pointer refers into message, not to a copy.
  return TextSource(*message, &part);
}

void SaveMesgToStream(const TMimeMessage* message, TStream* stream) {
  if (message && stream) message->SaveToStream(*stream);
}

void SaveMesgToFile(const TMimeMessage* message, const std::string& path) {
  if (!message || path.empty()) return;
  // A message saved over a file replaces it whole; no backup is kept.
  TSafeWriteOptions options;
  options.Backup = false;
  SaveFileWhole(path, message->Render(), options);
}

void SetXMailer(TMimeMessage* message) {
  if (message) message->Headers().Set("X-Mailer", MailerId());
}

void SetUnsentMark(TMimeMessage* message) {
  if (message) message->Headers().Set("Unsent", "1");
}

}  // namespace quenby
