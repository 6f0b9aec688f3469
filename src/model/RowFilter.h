#pragma once
// Which items of a collection a view shows as its rows: all of them, or
// only those whose key is in a set (the hits of a search). Filtered rows
// keep the collection's order, so a row and an index map both ways. The
// owner updates the map whenever the collection changes (a load, a sort,
// a deletion) and guards it against the threads that read rows.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/KeyIndex.h"
#include "model/SyncList.h"

namespace quenby {

class TVirtItems;

class TRowFilter {
 public:
  bool Active() const { return Active_; }
  // Shows only the items whose key is in keys; an empty set shows none.
  // Update before the rows are read.
  void SetKeys(std::unordered_set<std::string> keys);
  // Every item again.
  void Clear();
  // Brings the rows up to the collection; call under its read lock, with
  // the collection following its inserts (FollowInserts). After inserts
  // alone (a load's batches) only the new items' keys are read; after any
  // other change, every key.
  void Update(TVirtItems& items);
  // Adds keys to the set and drops others, as a search's hits grow while
  // its index is built: only these keys' rows are sought, through an index
  // of every key made when the rows were last read whole (or, after a
  // load's inserts, at the first change). Call under the collection's read
  // lock, with the filter set.
  void ChangeKeys(TVirtItems& items, const std::unordered_set<std::string>& added,
                  const std::unordered_set<std::string>& removed);

  // The rows, given the collection's count.
  std::int32_t RowCount(std::int32_t itemCount) const;
  // The collection index of a row: the row itself when no filter is set,
  // -1 for a row outside the filtered rows.
  std::int32_t IndexOfRow(std::int32_t row) const;
  // The row of a collection index: the index itself when no filter is set,
  // -1 for an item the filter hides.
  std::int32_t RowOfIndex(std::int32_t index) const;

 private:
  bool Hit(const TObject* item) const;
  // Every key read (and indexed on the way, for the changes to come), or
  // only the hits' through a key index still current.
  void ReadAll(const TVirtItems& items);
  template <class Visit>
  void IndexKeys(const TVirtItems& items, const Visit& visit);
  void Follow(const TInsertLog::TBatch& batch);

  bool Active_ = false;
  std::unordered_set<std::string> Keys_;
  std::vector<std::int32_t> Indices_;  // ascending
  // The collection's change count the rows match; none: read them anew.
  std::optional<std::uint64_t> Stamp_;
  TKeyIndex KeyIndex_;
  std::optional<std::uint64_t> KeyIndexStamp_;  // the change count it was built at
};

}  // namespace quenby
