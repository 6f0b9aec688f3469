#pragma once
// Message lists without a store behind them: each item holds its whole
// message in memory. They back lists filled by drops and pastes, the
// messages split out of a digest, and Unix mailboxes (TUnixMesgItems).

#include <atomic>
#include <cstdint>
#include <string>

#include "model/SharedText.h"
#include "model/mail/MesgItems.h"

namespace quenby {

class TMemMesgItems;

class TMemMesgItem : public TMesgItem {
 public:
  // key: a number unique in the list (a separator's offset, a counter).
  TMemMesgItem(TMemMesgItems* owner, std::int64_t key);

  // The message text exactly as it is saved; set before the item joins a
  // list and not changed after. A mailbox's texts share chunks of memory.
  TSharedText Stream;

  std::string GetKey() const override { return std::to_string(Key_); }
  // A mailbox's offset; a pasted message's number, past every offset.
  std::int64_t FilePlace() const override { return Key_; }
  void LoadMessage(TMimeMessage& message, bool headersOnly) const override;
  void SaveToStream(TStream& stream) const override { Stream.SaveToStream(stream); }
  void SaveToFile(const std::string& path) const override { Stream.SaveToFile(path); }

 private:
  std::int64_t Key_;  // a number, not its text: items are many and small
};

class TMemMesgItems : public TMesgItems {
 public:
  TMemMesgItems() = default;

  // Every dropped or pasted message arrives as one stream.
  TDropTarget QueryDropTarget() override;

  // One item from the whole stream (a dropped message); a message that
  // cannot be read is left out (HandleLoadError) or its error passed on.
  void AddFromStream(TStream& stream);
  // The messages of a digest held by an item of any list; nothing for nil.
  void SplitDigest(TMesgItem* item);
  void AddDigestParts(const TMimeMessage& digest);

  // A key no other item of this list has had.
  std::int64_t NewKey() { return NextKey_.fetch_add(1); }

 protected:
  // NewKey counts from firstKey.
  explicit TMemMesgItems(std::int64_t firstKey) : NextKey_(firstKey) {}

 private:
  std::atomic<std::int64_t> NextKey_{1};
};

}  // namespace quenby
