/*
 * The loading thread publishes the collection or the end under Mutex_, and WaitBegin blocks on
 * Changed_ until either has happened.
 */
#include "cli/LoadWatch.h"

namespace quenby::cli {

void TLoadWatch::Begin(TMesgItems& items, const std::string& storePath) {
  const std::lock_guard lock(Mutex_);
  Items_ = &items;
  StorePath_ = storePath;
  Changed_.notify_all();
}

void TLoadWatch::End(std::exception_ptr error) {
  // Mesgs ends before Ended_ is set, so a waiter woken by the end can drain the error.
  Mesgs.End(std::move(error));
  const std::lock_guard lock(Mutex_);
  Ended_ = true;
  Changed_.notify_all();
}

TMesgItems* TLoadWatch::WaitBegin() {
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [&] { return Items_ || Ended_; });
  return Items_;
}

}  // namespace quenby::cli
