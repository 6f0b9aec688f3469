/*
 * While active, keeps the ascending item indices whose keys are in Keys_, and maps view rows to
 * those indices and back. Update follows the collection's insert log from the last stamp, shifting
 * the list batch by batch, and rereads every item when the log does not cover the whole span. A
 * key index, reused while its stamp matches Stamp_, lets a search or a key change read only the
 * items of the keys concerned.
 */
#include "model/RowFilter.h"

#include <algorithm>

#include "model/VirtItems.h"

namespace quenby {

void TRowFilter::SetKeys(std::unordered_set<std::string> keys) {
  Active_ = true;
  Keys_ = std::move(keys);
  Indices_.clear();
  // Dropping the stamp makes the next Update read all items for the new keys.
  Stamp_.reset();
}

void TRowFilter::Clear() {
  Active_ = false;
  Keys_.clear();
  Indices_.clear();
  Indices_.shrink_to_fit();
  Stamp_.reset();
  KeyIndex_.Clear();
  KeyIndexStamp_.reset();
}

void TRowFilter::Update(TVirtItems& items) {
  if (!Active_) return;
  TInsertLog log = items.TakeInserts(Stamp_.value_or(0));
  // Following needs an earlier stamp and a log holding every insert since it; otherwise the list
  // is read afresh.
  const bool follows = Stamp_ && log.Whole;
  Stamp_ = log.Stamp;
  if (!follows) return ReadAll(items);
  if (Keys_.empty()) return;
  for (const TInsertLog::TBatch& batch : log.Batches) Follow(batch);
}

void TRowFilter::ChangeKeys(TVirtItems& items, const std::unordered_set<std::string>& added,
                            const std::unordered_set<std::string>& removed) {
  // Updating first makes Indices_ and Stamp_ match the items that find searches.
  Update(items);
  std::vector<std::int32_t> gone, come;
  const auto find = [&](const std::string& key, std::vector<std::int32_t>& indices) {
    if (KeyIndexStamp_ != Stamp_) IndexKeys(items, [](std::int32_t, const std::string&) {});
    KeyIndex_.Find(items, key, indices);
  };
  for (const std::string& key : removed)
    if (Keys_.erase(key)) find(key, gone);
  for (const std::string& key : added)
    if (Keys_.insert(key).second) find(key, come);
  if (gone.empty() && come.empty()) return;
  // The rows of a key were all shown or all hidden: one pass merges them.
  std::sort(gone.begin(), gone.end());
  std::sort(come.begin(), come.end());
  std::vector<std::int32_t> indices;
  // Example: Indices_ {2, 5, 9}, gone {5} and come {3, 7} give {2, 3, 7, 9}.
  indices.reserve(Indices_.size() - gone.size() + come.size());
  auto next = come.begin();
  auto drop = gone.begin();
  for (const std::int32_t index : Indices_) {
    for (; next != come.end() && *next < index; ++next) indices.push_back(*next);
    if (drop != gone.end() && *drop == index)
      ++drop;
    else
      indices.push_back(index);
  }
  indices.insert(indices.end(), next, come.end());
  Indices_.swap(indices);
}

bool TRowFilter::Hit(const TObject* item) const {
  return item && Keys_.contains(static_cast<const TVirtItem*>(item)->GetKey());
}

void TRowFilter::ReadAll(const TVirtItems& items) {
  Indices_.clear();
  if (Keys_.empty()) return;
  // A new search over a list not changed since its keys were indexed
  // reads the items of its hits alone, unless they are many.
  if (KeyIndexStamp_ == Stamp_ && Keys_.size() < static_cast<std::size_t>(items.RawCount()) / 4) {
    for (const std::string& key : Keys_) KeyIndex_.Find(items, key, Indices_);
    // Find appends key by key, so the hits are sorted back into item order.
    std::sort(Indices_.begin(), Indices_.end());
    return;
  }
  // The full pass also rebuilds the key index, so a later search over the unchanged list can take
  // the shortcut.
  IndexKeys(items, [this](std::int32_t index, const std::string& key) {
    if (Keys_.contains(key)) Indices_.push_back(index);
  });
}

template <class Visit>
void TRowFilter::IndexKeys(const TVirtItems& items, const Visit& visit) {
  KeyIndex_.Build(items, visit);
  KeyIndexStamp_ = Stamp_;
}

void TRowFilter::Follow(const TInsertLog::TBatch& batch) {
  // A new item k lands at Places[k] + k; a shown item moves down by the
  // new items placed at or before its index.
  std::vector<std::int32_t> indices;
  indices.reserve(Indices_.size());
  const std::size_t n = batch.Items.size();
  std::size_t k = 0;
  const auto joinBefore = [&](std::size_t index) {
    // Requires Places in ascending order, since k only moves forward. Example: Indices_ {4} with
    // Places {0, 4, 6}, all hits, gives {0, 5, 6, 8}.
    for (; k < n && batch.Places[k] <= index; ++k)
      if (Hit(batch.Items[k])) indices.push_back(static_cast<std::int32_t>(batch.Places[k] + k));
  };
  for (const std::int32_t index : Indices_) {
    joinBefore(static_cast<std::size_t>(index));
    indices.push_back(index + static_cast<std::int32_t>(k));
  }
  joinBefore(SIZE_MAX);
  Indices_.swap(indices);
}

std::int32_t TRowFilter::RowCount(std::int32_t itemCount) const {
  return Active_ ? static_cast<std::int32_t>(Indices_.size()) : itemCount;
}

std::int32_t TRowFilter::IndexOfRow(std::int32_t row) const {
  if (!Active_) return row;
  if (row < 0 || row >= static_cast<std::int32_t>(Indices_.size())) return -1;
  return Indices_[static_cast<std::size_t>(row)];
}

std::int32_t TRowFilter::RowOfIndex(std::int32_t index) const {
  if (!Active_) return index;
  const auto found = std::lower_bound(Indices_.begin(), Indices_.end(), index);
  // A hidden index, binary-searched in the ascending list, gives -1.
  if (found == Indices_.end() || *found != index) return -1;
  return static_cast<std::int32_t>(found - Indices_.begin());
}

}  // namespace quenby
