#pragma once
// The order of a message list as one comparison of two items that needs
// neither a lock (the caller holds the list's) nor a virtual call, and the
// stable sort that reads every item's keys once into a flat array.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/SyncList.h"
#include "model/mail/MailColumns.h"

namespace quenby {

// How a collection orders its items. Set on the main thread, or before a
// load, and followed by Resort.
struct TMesgSortOrder {
  TMessageSort MessageSort = msSubject;
  bool InvertSort = false;
  std::vector<TMailColumnType> Columns;  // for msColumns, in display order
};

// Runs work(begin, end) over 0..n, for a large n in two halves, the first
// on a thread of its own. Whatever either half raises is raised here.
void InHalves(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work);

class TMesgOrder {
 public:
  TMesgOrder() : TMesgOrder(TMesgSortOrder{}) {}
  explicit TMesgOrder(const TMesgSortOrder& order);

  // By the sort mode's fields; ties by DateSent; InvertSort reverses both.
  int Compare(const TMesgItem& a, const TMesgItem& b) const;
  // Whether the order compares subjects, which is when items need their
  // subject keys.
  bool UsesSubject() const { return UsesSubject_; }

  // Stable, by Compare. Every element is a TMesgItem; their subject keys are
  // made when UsesSubject. A large list is sorted on two threads.
  void Sort(std::vector<TObject*>& items) const;

 private:
  std::vector<TMailColumnType> Columns_;  // before the DateSent tie-break
  bool Invert_ = false;
  bool UsesSubject_ = false;
};

}  // namespace quenby
