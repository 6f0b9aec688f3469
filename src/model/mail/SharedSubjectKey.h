#pragma once
// A message's subject key, shared by its item and the sorts that read it:
// an item may get a new key (its subject changed, or the list stopped
// ordering by subject) while a worker's sort still compares the old one,
// which lives until both have let go. One pointer wide, as it sits in
// every item of a list ordered by subject; the key's bytes share its one
// allocation.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "text/Subjects.h"

namespace quenby {

class TSharedSubjectKey {
 public:
  TSharedSubjectKey() = default;
  // The key of subject, UTF-8.
  static TSharedSubjectKey Of(std::string_view subject);
  TSharedSubjectKey(const TSharedSubjectKey& other) noexcept;
  TSharedSubjectKey(TSharedSubjectKey&& other) noexcept : Block_(std::exchange(other.Block_, {})) {}
  TSharedSubjectKey& operator=(TSharedSubjectKey other) noexcept {
    std::swap(Block_, other.Block_);
    return *this;
  }
  ~TSharedSubjectKey();

  explicit operator bool() const { return Block_ != nullptr; }
  // Starts fetching the key, for a reader of many keys in turn.
  void Prefetch() const { __builtin_prefetch(Block_); }
  // On a key that is there.
  const TSubjectKeyFields& Fields() const { return Block_->Fields; }
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(Block_ + 1), Block_->RestSize};
  }

 private:
  // The rest's bytes follow the block.
  struct TBlock {
    TSubjectKeyFields Fields;
    std::atomic<std::uint32_t> Refs{1};
    std::uint32_t RestSize;
  };
  TBlock* Block_ = nullptr;
};

// CompareSubjectKeys of two keys that are there.
inline int CompareSubjectKeys(const TSharedSubjectKey& a, const TSharedSubjectKey& b) {
  return CompareSubjectKeys(a.Fields(), a.Rest(), b.Fields(), b.Rest());
}

}  // namespace quenby
