/*
 * Maps header clicks to sort settings. OwnSort gives the sort mode a column has of its own,
 * SortsBy tells whether a sort is already by a column, and the three public functions build on
 * that pair. A click on the column already sorted by flips Invert; any other click starts a fresh
 * ascending sort.
 */
#include "model/mail/HeaderSort.h"

#include <algorithm>

namespace quenby {

namespace {

std::optional<TMessageSort> OwnSort(TMailColumnType type) {
  switch (type) {
    case mcSubject: return msSubject;
    case mcFromRealName:
    case mcFromEmail: return msFrom;
    case mcToRealName:
    case mcToEmail: return msTo;
    case mcDateSent: return msDateSent;
    case mcDateReceived: return msDateReceived;
    default: return std::nullopt;
  }
}

bool SortsBy(const THeaderSort& sort, TMailColumnType type) {
  if (const auto own = OwnSort(type)) return sort.Sort == *own;
  return sort.Sort == msColumns && sort.FirstColumn == type;
}

}  // namespace

THeaderSort HeaderClickSort(TMailColumnType clicked, const THeaderSort& current) {
  if (SortsBy(current, clicked)) {
    THeaderSort inverted = current;
    inverted.Invert = !current.Invert;
    return inverted;
  }
  THeaderSort sort;
  if (const auto own = OwnSort(clicked)) {
    sort.Sort = *own;
  } else {
    sort.Sort = msColumns;
    sort.FirstColumn = clicked;
  }
  return sort;
}

std::optional<std::size_t> SortIndicatorColumn(const THeaderSort& current,
                                               const std::vector<TMailColumnType>& shown) {
  // Sender and recipient each have two columns, so msFrom marks whichever of mcFromRealName and
  // mcFromEmail is shown first.
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (SortsBy(current, shown[i])) return i;
  // By the columns in display order: the first one decides most.
  if (current.Sort == msColumns && !current.FirstColumn && !shown.empty()) return 0;
  return std::nullopt;
}

std::vector<TMailColumnType> SortColumns(const std::vector<TMailColumnType>& shown,
                                         std::optional<TMailColumnType> first) {
  // A first column is put in front and dropped from the rest: shown {Subject, Size, Seen} with
  // first Size gives {Size, Subject, Seen}; a first column that is not shown is still put in
  // front.
  if (!first) return shown;
  std::vector<TMailColumnType> columns{*first};
  std::copy_if(shown.begin(), shown.end(), std::back_inserter(columns),
               [&](TMailColumnType type) { return type != *first; });
  return columns;
}

}  // namespace quenby
