#pragma once
// Owning lists of objects under one multi-reader/single-writer lock, and
// reference-counted items whose destruction is deferred while another
// thread still holds them.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "model/MultiReadSync.h"

namespace quenby {

// Root of everything a TSyncList can own.
class TObject {
 public:
  virtual ~TObject() = default;
};

enum class TListNotification { Added, Extracted, Deleted };

// What entered a list since its follower last looked (see
// TSyncList::FollowInserts).
struct TInsertLog {
  struct TBatch {
    std::vector<TObject*> Items;
    std::vector<std::size_t> Places;  // as InsertAtPlaces takes them
    std::uint64_t Stamp;              // the list's change count after it
  };
  std::vector<TBatch> Batches;  // in the order they entered
  // True when the batches are all that changed since the stamp asked for;
  // false after any other change (a sort, a deletion) or a log dropped for
  // its size: the follower then reads the whole list anew.
  bool Whole = false;
  std::uint64_t Stamp = 0;  // where the next look starts
};

class TSyncList;

// The lock and the critical section of a list, and the list. Items share
// them with their list, so that an item removed while another thread holds
// it can still be read and released after the list itself is gone.
struct TSyncLocks {
  TMultiReadExclusiveWriteSynchronizer Lock;
  std::mutex Guard;  // the free-or-mark-deleted decision, reads of UpdateCount
  // Nil once the list's destruction began (set under the write lock): an
  // item that outlives its list must not reach it.
  std::atomic<TSyncList*> List;
  std::atomic<std::size_t> Refs{1};

  explicit TSyncLocks(TSyncList* list) : List(list) {}
};

// A counted reference to a list's locks, one pointer wide: each of a list's
// items holds one, and a list holds a million.
class TSyncLocksRef {
 public:
  // Takes over the one reference of a new block.
  explicit TSyncLocksRef(TSyncLocks* locks) noexcept : Locks_(locks) {}
  TSyncLocksRef(const TSyncLocksRef& other) noexcept : Locks_(other.Locks_) {
    Locks_->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  TSyncLocksRef& operator=(const TSyncLocksRef&) = delete;
  ~TSyncLocksRef() {
    // The last holder frees it; acq_rel orders every holder's use before.
    if (Locks_->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Locks_;
  }
  TSyncLocks* operator->() const noexcept { return Locks_; }

 private:
  TSyncLocks* const Locks_;
};

class TSyncList {
 public:
  TSyncList();
  virtual ~TSyncList();
  TSyncList(const TSyncList&) = delete;
  TSyncList& operator=(const TSyncList&) = delete;

  std::int32_t Count() const;
  TObject* Items(std::int32_t i) const;  // raises EListError outside 0..Count-1
  TObject* RawItems(std::int32_t i) const { return List_[static_cast<std::size_t>(i)]; }
  std::int32_t RawCount() const { return static_cast<std::int32_t>(List_.size()); }

  std::int32_t Add(TObject* p);  // through the virtual Insert, inside the write lock
  virtual void Insert(std::int32_t i, TObject* p);
  virtual void Delete(std::int32_t i);
  void Move(std::int32_t from, std::int32_t to);
  std::int32_t Remove(TObject* p);
  virtual void Clear();
  virtual std::int32_t IndexOf(const TObject* p) const;

  // One follower of the list (a view's filter) may have its inserts
  // logged, so that it reads only what a load added instead of the whole
  // list at every batch. Off: the log is dropped.
  void FollowInserts(bool on);
  // Under the read lock: the inserts since stamp (the Stamp of the last
  // log taken), and a new log begins.
  TInsertLog TakeInserts(std::uint64_t stamp);

  void BeginRead() const { Locks_->Lock.BeginRead(); }
  void EndRead() const { Locks_->Lock.EndRead(); }
  void BeginWrite() const { Locks_->Lock.BeginWrite(); }
  void EndWrite() const { Locks_->Lock.EndWrite(); }
  TMultiReadExclusiveWriteSynchronizer& Lock() const { return Locks_->Lock; }

 protected:
  // Called for every element that enters or leaves the list, under the write
  // lock. The default frees a deleted element.
  virtual void Notify(TObject* p, TListNotification action);
  void CheckIndex(std::int32_t i) const;
  // Stable, under the write lock; less must not touch the list.
  void StableSortRaw(const std::function<bool(const TObject*, const TObject*)>& less);
  // Sorts batch (stably) and merges it into the list, which less already
  // orders, in one pass; batch elements go after equal list elements.
  void MergeSortedRaw(std::vector<TObject*>& batch,
                      const std::function<bool(const TObject*, const TObject*)>& less);
  // Under the write lock, sort reorders the list's elements in place (and
  // does nothing else to them).
  void ReorderRaw(const std::function<void(std::vector<TObject*>&)>& sort);
  // Merges batch, which less already orders, into the list, which less
  // orders too, in one pass; batch elements go after equal list elements.
  template <class Less>
  void MergeRaw(const std::vector<TObject*>& batch, const Less& less);
  // Inserts batch[k] after the first places[k] elements of the list, in one
  // pass (places do not decrease).
  void InsertAtRaw(const std::vector<TObject*>& batch, const std::vector<std::size_t>& places);
  // Counts every change to the list's order or elements, so that a
  // subclass can tell whether what it keeps beside them is still theirs.
  // Under the lock.
  std::uint64_t Changes() const { return Changes_; }

  TSyncLocksRef Locks_;

 private:
  // Under the write lock, after the list took them: count elements and
  // their places.
  void LogInsert(TObject* const* batch, const std::size_t* places, std::size_t count);

  std::vector<TObject*> List_;
  std::uint64_t Changes_ = 0;  // under the write lock
  std::atomic<bool> Following_{false};
  std::mutex LogGuard_;  // the log, which its follower takes under the read lock
  std::vector<TInsertLog::TBatch> Logged_;
  std::size_t LoggedItems_ = 0;
};

// The places of a batch of batchSize elements in a list of listSize
// elements, both in one order: places[k] is the first list index i for
// which before(k, i), so that batch elements go after equal list elements.
// Each is searched in what the one after it left.
template <class Before>
std::vector<std::size_t> PlacesInOrder(std::size_t batchSize, std::size_t listSize,
                                       const Before& before) {
  std::vector<std::size_t> places(batchSize);
  for (std::size_t k = batchSize, end = listSize; k-- > 0;) {
    std::size_t first = 0, count = end;
    while (count > 0) {
      const std::size_t half = count / 2;
      if (before(k, first + half)) {
        count = half;
      } else {
        first += half + 1;
        count -= half + 1;
      }
    }
    places[k] = end = first;
  }
  return places;
}

// Inserts batch[k] after the first places[k] elements of list (places do
// not decrease), moving every element once.
template <class T>
void InsertAtPlaces(std::vector<T>& list, const std::vector<T>& batch,
                    const std::vector<std::size_t>& places) {
  const std::size_t old = list.size();
  list.resize(old + batch.size());
  const auto first = list.begin();
  auto from = first + static_cast<std::ptrdiff_t>(old), to = list.end();
  for (std::size_t k = batch.size(); k-- > 0;) {
    const auto at = first + static_cast<std::ptrdiff_t>(places[k]);
    to = std::move_backward(at, from, to);
    from = at;
    *--to = batch[k];
  }
}

// Appends batch, which less orders, to list, whose elements less orders
// too, merging both in one pass; batch elements go after equal list
// elements.
template <class Less>
void MergeOrderedInto(std::vector<TObject*>& list, const std::vector<TObject*>& batch,
                      const Less& less) {
  InsertAtPlaces(list, batch,
                 PlacesInOrder(batch.size(), list.size(), [&](std::size_t k, std::size_t i) {
                   return less(batch[k], list[i]);
                 }));
}

template <class Less>
void TSyncList::MergeRaw(const std::vector<TObject*>& batch, const Less& less) {
  TWriteLock write(Lock());
  InsertAtRaw(batch, PlacesInOrder(batch.size(), List_.size(), [&](std::size_t k, std::size_t i) {
                return less(batch[k], List_[i]);
              }));
}

class TSyncObjList;

class TSyncItem : public TObject {
 public:
  explicit TSyncItem(TSyncObjList* owner);  // raises on a nil owner

  inline TSyncObjList* Owner() const;  // nil once the base list's destructor runs
  std::int32_t RefCount() const { return RefCount_.load(); }
  bool Deleted() const { return Deleted_; }

  // An item has no lock of its own: its fields are guarded by its list's,
  // which lives on with the item when the list is gone.
  TMultiReadExclusiveWriteSynchronizer& Lock() const { return Locks_->Lock; }
  void BeginRead() const { Locks_->Lock.BeginRead(); }
  void EndRead() const { Locks_->Lock.EndRead(); }
  void BeginWrite() const { Locks_->Lock.BeginWrite(); }
  void EndWrite() const { Locks_->Lock.EndWrite(); }

  void AddRef() { RefCount_.fetch_add(1); }
  // Drops a reference; frees the item when it was the last one of an item
  // already removed from its list. The item may be gone on return.
  void Release();
  std::int32_t IndexInOwner() const;  // -1 when not in a list (any longer)

 private:
  friend class TSyncObjList;
  // The owner's, which name the owner.
  TSyncLocksRef Locks_;
  std::atomic<std::int32_t> RefCount_{0};
  bool Deleted_ = false;  // guarded by Locks_->Guard
};

// Binary search for the place of element n among the sorted elements 0..n-1.
// Equal elements go after the equal element the search meets first.
std::int32_t InsertPosition(std::int32_t n,
                            const std::function<int(std::int32_t, std::int32_t)>& compare);

class TSyncObjList : public TSyncList {
 public:
  TSyncObjList() = default;
  ~TSyncObjList() override;

  TSyncItem* ItemAt(std::int32_t i) const;       // Items(i) as an item; no reference
  TSyncItem* AcquireItem(std::int32_t i) const;  // nil for a Deleted item; caller Releases
  TSyncItem* RawItemAt(std::int32_t i) const { return static_cast<TSyncItem*>(RawItems(i)); }

  void BeginUpdate();
  void EndUpdate();
  // A view's own update bracket: the list counts as updating (no repaints
  // are asked for) without the view holding the write lock. Kept apart from
  // UpdateCount, so that a writer's outermost EndUpdate still fires Changed.
  void BeginViewUpdate() { ViewUpdateCount_.fetch_add(1); }
  void EndViewUpdate() { ViewUpdateCount_.fetch_sub(1); }
  bool IsUpdating() const;

  virtual void Changed();
  // Stable, by CompareItems, in n log n comparisons.
  virtual void Sort();
  // Adds items, in any order, to the sorted list in one pass: a load adding
  // each item at its place would move half the list per item.
  void MergeSorted(std::vector<TObject*>& items);
  virtual int CompareIndexes(std::int32_t i, std::int32_t j) const;
  virtual int CompareItems(const TSyncItem* a, const TSyncItem* b) const;
  virtual std::int32_t Reposition(std::int32_t i);
  // Compares the item at i with the key the subclass keeps for Find:
  // negative when the item sorts before the key.
  virtual int CompareKey(std::int32_t i) const;
  bool Find(std::int32_t& position) const;

  std::int32_t ExcludedIndex() const { return ExcludedIndex_; }

  std::function<void(TSyncObjList*)> OnChange;

 protected:
  void Notify(TObject* p, TListNotification action) override;

 private:
  friend class TSyncItem;
  static void ReleaseDeleted(TSyncItem* item);
  std::function<bool(const TObject*, const TObject*)> ItemOrder() const;

  std::atomic<std::int32_t> UpdateCount_{0};
  std::atomic<std::int32_t> ViewUpdateCount_{0};
  std::int32_t ExcludedIndex_ = -1;
};

// Items are made only for a TSyncObjList, whose locks they take.
TSyncObjList* TSyncItem::Owner() const {
  return static_cast<TSyncObjList*>(Locks_->List.load(std::memory_order_acquire));
}

// Scoped AcquireItem/Release.
template <class T>
class TItemRef {
 public:
  TItemRef() = default;
  explicit TItemRef(T* item) : Item_(item) {}
  ~TItemRef() { Reset(); }
  TItemRef(TItemRef&& other) noexcept : Item_(std::exchange(other.Item_, nullptr)) {}
  TItemRef& operator=(TItemRef&& other) noexcept {
    if (this != &other) {
      Reset();
      Item_ = std::exchange(other.Item_, nullptr);
    }
    return *this;
  }
  T* get() const { return Item_; }
  T* operator->() const { return Item_; }
  explicit operator bool() const { return Item_ != nullptr; }
  void Reset() {
    if (Item_) std::exchange(Item_, nullptr)->Release();
  }

 private:
  T* Item_ = nullptr;
};

}  // namespace quenby
