/*
 * Derives what the search index keeps of a message. That is an identity telling whether a stored
 * entry is stale, an order-free print of a collection, and the UTF-8 texts to search. All hashing
 * chains through StableHash. MesgIdentity and CollectionPrint read item fields under the list's
 * read lock, which CollectionPrint takes itself.
 */
#include "search/IndexedMesg.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "settings/Options.h"
#include "settings/WideText.h"
#include "text/MesgBody.h"
#include "text/MimeMessage.h"
#include "text/RusCharsets.h"

namespace quenby {
namespace {

std::uint64_t MixDate(TDateTime date, std::uint64_t hash) {
  return StableHash(std::string_view(reinterpret_cast<const char*>(&date), sizeof date), hash);
}

// With the terminator: "ab","c" differs from "a","bc".
std::uint64_t MixText(std::string_view text, std::uint64_t hash) {
  return StableHash(std::string_view("", 1), StableHash(text, hash));
}

void AddPeople(std::string& out, const TMimeMessage& message,
               const std::vector<TMailAddress>& people) {
  for (const TMailAddress& person : people) {
    // Entries are newline-separated, also across calls on the same out, so To, Cc and Bcc join
    // into one list.
    if (!out.empty()) out += '\n';
    const std::string name = Utf16ToUtf8(message.DecodeName(person));
    out += name;
    // The address follows the name unless it is empty or equal to it, so a person known only by
    // address is written once.
    if (!person.Address.empty() && person.Address != name) out += " " + person.Address;
  }
}

}  // namespace

std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash) {
  for (const unsigned char c : bytes) {
    // Each byte is xored in, then multiplied by the FNV prime, wrapping modulo 2^64.
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

TMesgIdentity MesgIdentity(const TMesgItem& item) {
  TMesgIdentity identity{item.GetKey(), item.Size, 0, item.DateSent};
  // A file's write time is the stamp when there is one. Otherwise the header fields are hashed in
  // a fixed order.
  if (const std::optional<std::uint64_t> written = item.FileWriteTime()) {
    identity.Stamp = static_cast<std::int64_t>(*written);
    return identity;
  }
  std::uint64_t hash = MixDate(item.DateReceived, kStableHashStart);
  hash = MixDate(item.DateSent, hash);
  hash = MixText(item.MsgId(), hash);
  hash = MixText(item.Subject(), hash);
  hash = MixText(item.FromEMail(), hash);
  std::int64_t stamp = 0;
  // memcpy moves the 64 bits unchanged, so a hash above INT64_MAX is stored as a negative stamp.
  std::memcpy(&stamp, &hash, sizeof stamp);
  identity.Stamp = stamp;
  return identity;
}

std::uint64_t CollectionPrint(TMesgItems& items) {
  // splitmix64's finalizer: a sum of well-mixed words changes with any one.
  const auto mix = [](std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  };
  const auto bits = [](TDateTime date) {
    std::uint64_t word = 0;
    std::memcpy(&word, &date, sizeof word);
    return word;
  };
  std::uint64_t print = 0;
  TReadLock read(items.Lock());
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    const TMesgItem* item = items.ItemAt(i);
    // Each message's word is added rather than xored, so order does not matter and two messages
    // with equal fields do not cancel. The sum wraps as unsigned arithmetic.
    print += mix(mix(mix(static_cast<std::uint64_t>(item->Size) ^ bits(item->DateSent)) ^
                     bits(item->DateReceived)) ^
                 item->FileWriteTime().value_or(0));
  }
  return print;
}

TIndexedText IndexedText(const std::string& subject, const TMimeMessage& message) {
  TIndexedText text;
  text.Subject = subject;
  AddPeople(text.Sender, message, message.From());
  AddPeople(text.Recipients, message, message.Recipients());
  AddPeople(text.Recipients, message, message.CC());
  AddPeople(text.Recipients, message, message.BCC());
  for (const TMimePart& part : message.Parts()) {
    // Only attachment parts with a file name are listed, one a line.
    if (part.Kind != TMimePartKind::Attachment || part.FileName.empty()) continue;
    if (!text.Attachments.empty()) text.Attachments += '\n';
    text.Attachments += part.FileName;
  }
  // As the pane shows it: with the Russian guess when the user turned it on.
  text.Body = AutoRusEnabled() ? Utf16ToUtf8(AutoRecodeRusWide(MesgBodyText(message)))
                               : DecodeMesgBodyUtf8(ChooseMesgBody(message));
  return text;
}

}  // namespace quenby
