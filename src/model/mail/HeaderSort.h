#pragma once
// Sorting a message list from its header: a click on a column sorts by
// that column's field, a second click on it inverts the order. A field
// with a sort mode of its own (subject, sender, recipient, the dates)
// takes that mode, so the header and the sort dialog agree; any other
// field sorts by the columns with the clicked one compared first.

#include <cstddef>
#include <optional>
#include <vector>

#include "model/mail/MailColumns.h"

namespace quenby {

struct THeaderSort {
  TMessageSort Sort = msSubject;
  // With msColumns: the column compared first; none: the display order.
  std::optional<TMailColumnType> FirstColumn;
  bool Invert = false;
  bool operator==(const THeaderSort&) const = default;
};

// The sort after a click on the header of column clicked.
THeaderSort HeaderClickSort(TMailColumnType clicked, const THeaderSort& current);

// The shown column whose header carries the sort indicator; none when no
// shown column is what the list is sorted by.
std::optional<std::size_t> SortIndicatorColumn(const THeaderSort& current,
                                               const std::vector<TMailColumnType>& shown);

// What msColumns compares, in order: the first column, then the shown ones.
std::vector<TMailColumnType> SortColumns(const std::vector<TMailColumnType>& shown,
                                         std::optional<TMailColumnType> first);

}  // namespace quenby
