/*
 * Keeps entries sorted by hash and then by index, so the entries of one hash form a run in item
 * order that Find reaches by binary search and then checks key by key.
 */
#include "model/KeyIndex.h"

#include <algorithm>
#include <functional>

namespace quenby {

std::uint32_t TKeyIndex::Hash(const std::string& key) {
  const std::size_t hash = std::hash<std::string>{}(key);
  // Folds the high half of the hash into the 32 bits kept in each entry.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void TKeyIndex::Sort() {
  std::sort(Entries_.begin(), Entries_.end(), [](const TEntry& a, const TEntry& b) {
    return a.Hash < b.Hash || (a.Hash == b.Hash && a.Index < b.Index);
  });
}

void TKeyIndex::Clear() {
  Entries_.clear();
  Entries_.shrink_to_fit();
}

void TKeyIndex::Find(const TVirtItems& items, const std::string& key,
                     std::vector<std::int32_t>& indices) const {
  const std::uint32_t hash = Hash(key);
  auto entry = std::lower_bound(Entries_.begin(), Entries_.end(), hash,
                                [](const TEntry& e, std::uint32_t h) { return e.Hash < h; });
  for (; entry != Entries_.end() && entry->Hash == hash; ++entry)
    if (static_cast<const TVirtItem*>(items.RawItems(entry->Index))->GetKey() == key)
      indices.push_back(entry->Index);
}

}  // namespace quenby
