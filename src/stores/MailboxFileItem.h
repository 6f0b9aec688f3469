#pragma once
// A mailbox message read where it lies in the file, each time it is asked
// for, instead of held in memory: for a reader of every text once (the
// search index), which would otherwise hold a second copy of the mailbox
// beside the window's. The item keeps the file open, so a mailbox replaced
// by another file (a mail program compacting it) is still read as it was
// listed; one rewritten in place is caught by the separators that must
// bound the text, the text's size and a hash of its ends (where a mail
// program adds its status headers).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "stores/MemMesgItems.h"
#include "stores/ReadOnlyFile.h"

namespace quenby {

class TMailboxFileItem : public TMemMesgItem {
 public:
  // The text, as the load read it, lies at textStart after the separator
  // line at key (none when key is textStart); storedSize is its stored
  // form's size.
  TMailboxFileItem(TMemMesgItems* owner, std::int64_t key,
                   std::shared_ptr<const TReadOnlyFile> file, std::int64_t textStart,
                   std::string_view text, std::int64_t storedSize);

  // Each reads the file, giving the text's stored form (every line ended by
  // CR LF), as a kept text would be; a text the file no longer holds raises
  // EStreamError.
  void LoadMessage(TMimeMessage& message, bool headersOnly) const override;
  void SaveToStream(TStream& stream) const override;
  void SaveToFile(const std::string& path) const override;

 private:
  std::string StoredText() const;

  std::shared_ptr<const TReadOnlyFile> File_;
  std::int64_t TextStart_;
  std::int64_t TextEnd_;
  std::int64_t StoredSize_;
  std::size_t EndsHash_;
};

}  // namespace quenby
