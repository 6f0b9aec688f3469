#pragma once
// The messages of a collection as its load merges them, for an index update
// that runs beside the load: the loader hands over each batch (in the
// order it read them, a file's order for a file read forward) and the
// update takes them as they come. A reference is held to each message, so
// nothing taken is freed under the update.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "model/SyncList.h"
#include "model/mail/MesgItems.h"

namespace quenby {

class TLoadedMesgs {
 public:
  // The loader's thread, under the list's write lock (as MergeBatch runs).
  void Add(const std::vector<TObject*>& batch);
  // The load's end: whole, or broken off by error, which Take raises once
  // the messages before it were taken.
  void End(std::exception_ptr error = nullptr);

  // The messages not taken before: at least count of them, fewer only at
  // the load's end; none once everything was taken.
  std::vector<TItemRef<TMesgItem>> Take(std::size_t count);
  // Waits for the load's end, dropping what was not taken; raises the
  // load's error.
  void Drain();

 private:
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::vector<TItemRef<TMesgItem>> Waiting_;
  bool Ended_ = false;
  std::exception_ptr Error_;
};

// A collection that hands each batch it merges to Loaded, when set.
template <class TBase>
class TWatchedItems : public TBase {
 public:
  TLoadedMesgs* Loaded = nullptr;

  void MergeBatch(std::vector<TObject*>& batch) override {
    if (!Loaded) return TBase::MergeBatch(batch);
    TWriteLock write(this->Lock());
    const std::vector<TObject*> read = batch;  // the merge orders batch as the list
    TBase::MergeBatch(batch);
    Loaded->Add(read);  // once the list owns them: a failed merge frees them
  }
};

}  // namespace quenby
