#pragma once
// Where a collection's items are, by key: for finding the items of a few
// keys without reading every item's. Holds a hash of each key beside the
// item's index, eight bytes an item and no key copied; a hash shared by
// other keys is told apart by reading the candidates' keys.

#include <cstdint>
#include <string>
#include <vector>

#include "model/VirtItems.h"

namespace quenby {

class TKeyIndex {
 public:
  // Reads every key, handing each to visit(index, key) on the way; under
  // the collection's read lock.
  template <class Visit>
  void Build(const TVirtItems& items, const Visit& visit);
  void Clear();
  // Appends the indices of the items whose key is key; under the
  // collection's read lock, with the collection as it was built from.
  void Find(const TVirtItems& items, const std::string& key,
            std::vector<std::int32_t>& indices) const;

 private:
  struct TEntry {
    std::uint32_t Hash;
    std::int32_t Index;
  };
  static std::uint32_t Hash(const std::string& key);
  void Sort();

  std::vector<TEntry> Entries_;  // by hash
};

template <class Visit>
void TKeyIndex::Build(const TVirtItems& items, const Visit& visit) {
  Entries_.clear();
  Entries_.reserve(static_cast<std::size_t>(items.RawCount()));
  for (std::int32_t i = 0; i < items.RawCount(); ++i)
    if (const auto* item = static_cast<const TVirtItem*>(items.RawItems(i))) {
      const std::string key = item->GetKey();
      Entries_.push_back({Hash(key), i});
      visit(i, key);
    }
  Sort();
}

}  // namespace quenby
