#pragma once
// A store's load watched from another thread, so that a verb works on the
// messages while the rest is still read: the opening names the collection
// and its store before the load, and the collection (a TWatchedItems)
// hands over each batch it merges.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "model/mail/MesgItems.h"
#include "search/LoadedMesgs.h"

namespace quenby::cli {

class TLoadWatch {
 public:
  // The loading thread, before the load.
  void Begin(TMesgItems& items, const std::string& storePath);
  // The loading thread, at the end of the opening: whole, or failed.
  void End(std::exception_ptr error = nullptr);
  // Waits for Begin; nil when the opening ended before it (Mesgs.Drain
  // raises why).
  TMesgItems* WaitBegin();
  // After WaitBegin: the file or folder that names the store.
  const std::string& StorePath() const { return StorePath_; }

  TLoadedMesgs Mesgs;

 private:
  std::mutex Mutex_;
  std::condition_variable Changed_;
  TMesgItems* Items_ = nullptr;
  std::string StorePath_;
  bool Ended_ = false;
};

// Before a load: the collection hands its batches to the watch, if any,
// which learns of it.
template <class TBase>
void WatchLoad(TLoadWatch* watch, TWatchedItems<TBase>& items, const std::string& storePath) {
  if (!watch) return;
  items.Loaded = &watch->Mesgs;
  watch->Begin(items, storePath);
}

}  // namespace quenby::cli
