#pragma once
// The message list's find: which messages contain a text, and which row a
// search selects next.

#include <QString>
#include <cstdint>

#include "controls/ColumnFitting.h"

namespace quenby {

class TMesgItem;

// Whether the subject, the sender's name or address, or the recipient's
// name or address contains text. The caller holds the list's read lock.
bool MesgContains(const TMesgItem& item, const QString& text, Qt::CaseSensitivity cs);

// The first matching row after selected (-1: none selected) to the end,
// then from the top through selected itself: one wrap. -1 when none.
template <class Matches>
std::int32_t FindNextMesgRow(std::int32_t count, std::int32_t selected, Matches&& matches) {
  return FindPrefixRow(count, selected + 1, true, matches);
}

}  // namespace quenby
