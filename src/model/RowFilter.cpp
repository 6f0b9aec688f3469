#include "model/RowFilter.h"

#include <algorithm>

#include "model/VirtItems.h"

namespace quenby {

void TRowFilter::SetKeys(std::unordered_set<std::string> keys) {
  Active_ = true;
  Keys_ = std::move(keys);
  Indices_.clear();
}

void TRowFilter::Clear() {
  Active_ = false;
  Keys_.clear();
  Indices_.clear();
  Indices_.shrink_to_fit();
}

void TRowFilter::Refresh(const TVirtItems& items) {
  Indices_.clear();
  if (!Active_ || Keys_.empty()) return;
  for (std::int32_t i = 0; i < items.RawCount(); ++i)
    if (Keys_.count(static_cast<const TVirtItem*>(items.RawItems(i))->GetKey()))
      Indices_.push_back(i);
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
  if (found == Indices_.end() || *found != index) return -1;
  return static_cast<std::int32_t>(found - Indices_.begin());
}

}  // namespace quenby
