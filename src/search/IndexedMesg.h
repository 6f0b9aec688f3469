#pragma once
// What the index holds of one message: its identity in the store (key,
// size and change stamp, by which an unchanged message is not read again)
// and its searchable texts, each decoded by the program's charset rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/MesgDates.h"

namespace quenby {

class TMesgItem;
class TMesgItems;
class TMimeMessage;

struct TMesgIdentity {
  std::string Key;
  std::int64_t Size = 0;
  // A message file's write time; for a message inside a store file, which
  // has no time of its own, a fingerprint of the item's header fields.
  std::int64_t Stamp = 0;
  TDateTime Date = 0;  // sent, local; 0 = unknown
};

struct TIndexedText {
  std::string Subject;
  std::string Sender;       // names and addresses of From
  std::string Recipients;   // names and addresses of To, Cc and Bcc
  std::string Attachments;  // file names, one a line
  std::string Body;         // the text the message pane shows
};

// FNV-1a, 64 bits: the same in every run and build, as a stored value or a
// file name must be. Chain calls by passing the last result.
inline constexpr std::uint64_t kStableHashStart = 0xcbf29ce484222325ULL;
std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash = kStableHashStart);

// Reads the item's fields: call under the list's read lock.
TMesgIdentity MesgIdentity(const TMesgItem& item);
// A print of a collection's messages, whatever their order: adding or
// removing one, or a change of its size, dates or file's write time, moves
// it. A window compares it to tell whether its index still answers for
// the list it shows. Takes the collection's read lock.
std::uint64_t CollectionPrint(TMesgItems& items);
// Texts in UTF-8. The subject is the item's, as the list shows it.
TIndexedText IndexedText(const std::string& subject, const TMimeMessage& message);

}  // namespace quenby
