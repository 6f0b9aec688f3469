/*
 * Reads a listed mailbox message from the shared open file each time its text is needed, and
 * returns it in stored form. The constructor records the text's span, its stored size and a hash
 * of its ends. StoredText checks all of these against the file before a load or save uses the
 * text, and raises an error when any differs.
 */
#include "stores/MailboxFileItem.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "model/Stream.h"
#include "platform/Errors.h"
#include "stores/MailboxScan.h"
#include "stores/MailboxSeparator.h"
#include "text/MimeMessage.h"

namespace quenby {
namespace {

// A hash of the text's first and last bytes: a check made within one run.
std::size_t EndsHash(std::string_view text) {
  // Only 64 bytes at each end are hashed, so a long text costs no more than a short one.
  constexpr std::size_t kEnd = 64;
  const std::hash<std::string_view> hash;
  return hash(text.substr(0, kEnd)) * 31 +
         hash(text.substr(text.size() - std::min(text.size(), kEnd)));
}

}  // namespace

TMailboxFileItem::TMailboxFileItem(TMemMesgItems* owner, std::int64_t key,
                                   std::shared_ptr<const TReadOnlyFile> file,
                                   std::int64_t textStart, std::string_view text,
                                   std::int64_t storedSize)
    : TMemMesgItem(owner, key),
      File_(std::move(file)),
      TextStart_(textStart),
      TextEnd_(textStart + static_cast<std::int64_t>(text.size())),
      StoredSize_(storedSize),
      EndsHash_(EndsHash(text)) {}

void TMailboxFileItem::LoadMessage(TMimeMessage& message, bool headersOnly) const {
  message.Parse(StoredText(), headersOnly);
}

void TMailboxFileItem::SaveToStream(TStream& stream) const {
  const std::string text = StoredText();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TMailboxFileItem::SaveToFile(const std::string& path) const {
  TMesgItem::SaveToFile(path);
}

std::string TMailboxFileItem::StoredText() const {
  // When start is before TextStart_, the bytes from start must begin with the separator, as
  // checked below.
  const std::int64_t start = FilePlace();
  // The next separator's start too, unless the text ended the file as listed.
  const auto separator = static_cast<std::int64_t>(kMailboxSeparator.size());
  // For example, a text ending at byte 5000 of a 9000-byte file is read to 5000 plus the
  // separator's length, so the next separator can be checked.
  const std::int64_t end = TextEnd_ < File_->Size() ? TextEnd_ + separator : TextEnd_;
  // Not filled before it is read into.
  const auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(end - start));
  // A short read, as from a file cut since listing, fails the first check below.
  const std::int64_t read = File_->ReadAt(start, bytes.get(), end - start);
  const std::string_view all(bytes.get(), static_cast<std::size_t>(read));
  const auto from = [&](std::int64_t offset) {
    return all.substr(static_cast<std::size_t>(offset - start));
  };
  std::string stored;
  // All must hold: the whole span was read, a separator begins it unless the text starts there,
  // and one follows the text unless the text ended the file.
  if (read == end - start && (start == TextStart_ || all.starts_with(kMailboxSeparator)) &&
      (end == TextEnd_ || from(TextEnd_).starts_with(kMailboxSeparator))) {
    const std::string_view text =
        from(TextStart_).substr(0, static_cast<std::size_t>(TextEnd_ - TextStart_));
    // A failed check leaves stored empty, which the size test below rejects, unless the stored
    // size was zero.
    if (EndsHash(text) == EndsHash_) StoredMailboxText(text, stored);
  }
  // Also empty when the text was not the one listed.
  if (static_cast<std::int64_t>(stored.size()) != StoredSize_)
    throw EStreamError(TStreamErrorKind::Read, File_->Path(),
                       "the mailbox changed on disk since its messages were listed", start);
  return stored;
}

}  // namespace quenby
