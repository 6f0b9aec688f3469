/*
 * Builds a shared subject key as one allocation: a block with the key's fields, a reference count
 * and the rest's size, followed directly by the rest's bytes. Copies add a reference. Each
 * destructor drops one, and the last one destroys the block and frees the allocation.
 */
#include "model/mail/SharedSubjectKey.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "text/CharsetConvert.h"

namespace quenby {

TSharedSubjectKey TSharedSubjectKey::Of(std::string_view subject) {
  const TSubjectKey key = MakeSubjectKey(Utf8ToWide(subject));
  // RestSize is 32 bits wide, so a longer rest could not be recorded.
  if (key.Rest.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("TSharedSubjectKey");
  const auto restSize = static_cast<std::uint32_t>(key.Rest.size());
  void* memory = ::operator new(sizeof(TBlock) + restSize);
  TSharedSubjectKey shared;
  // Refs starts at 1, counting the holder returned here.
  shared.Block_ = new (memory) TBlock{key, {1}, restSize};
  std::memcpy(static_cast<void*>(shared.Block_ + 1), key.Rest.data(), restSize);
  return shared;
}

TSharedSubjectKey::TSharedSubjectKey(const TSharedSubjectKey& other) noexcept
    : Block_(other.Block_) {
  if (Block_) Block_->Refs.fetch_add(1, std::memory_order_relaxed);
}

TSharedSubjectKey::~TSharedSubjectKey() {
  // The last holder frees it; acq_rel orders every holder's reads before.
  if (Block_ && Block_->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Block_->~TBlock();
    ::operator delete(Block_);
  }
}

}  // namespace quenby
