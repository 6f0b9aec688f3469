/*
 * A queue between the loader and the index update, with every member under one mutex. Take waits
 * for a batch's worth or the load's end, and Drain waits for the end.
 */
#include "search/LoadedMesgs.h"

namespace quenby {

void TLoadedMesgs::Add(const std::vector<TObject*>& batch) {
  const std::lock_guard lock(Mutex_);
  for (TObject* object : batch) {
    auto* item = static_cast<TMesgItem*>(object);
    item->AddRef();
    Waiting_.emplace_back(item);
  }
  Changed_.notify_all();
}

void TLoadedMesgs::End(std::exception_ptr error) {
  const std::lock_guard lock(Mutex_);
  Ended_ = true;
  Error_ = std::move(error);
  Changed_.notify_all();
}

std::vector<TItemRef<TMesgItem>> TLoadedMesgs::Take(std::size_t count) {
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [&] { return Ended_ || Waiting_.size() >= count; });
  // The load's error is raised only once nothing waits, and again on every later call.
  if (Waiting_.empty() && Error_) std::rethrow_exception(Error_);
  return std::exchange(Waiting_, {});
}

void TLoadedMesgs::Drain() {
  // Declared before the lock, so the dropped references are released after the mutex is unlocked.
  std::vector<TItemRef<TMesgItem>> dropped;
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [&] { return Ended_; });
  dropped = std::exchange(Waiting_, {});
  if (Error_) std::rethrow_exception(Error_);
}

}  // namespace quenby
