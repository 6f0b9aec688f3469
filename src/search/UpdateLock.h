#pragma once
// One update of an index at a time, across threads and processes: an
// update that read the index's rows and ids while another one wrote would
// write stale rows (two rows for one message, an id given twice, whose
// orphaned terms the new message would then answer for). The lock is a
// file beside the index held with flock, which SQLite's own locks on the
// database file neither see nor disturb.

#include <functional>
#include <string>

namespace quenby {

class TIndexUpdateLock {
 public:
  // Waits for the lock, asking stopped (when set) every few milliseconds;
  // a true answer ends the wait without it. Raises EStreamError when the
  // lock file cannot be made.
  TIndexUpdateLock(const std::string& indexFile, const std::function<bool()>& stopped);
  ~TIndexUpdateLock();
  TIndexUpdateLock(const TIndexUpdateLock&) = delete;
  TIndexUpdateLock& operator=(const TIndexUpdateLock&) = delete;

  bool Held() const { return Held_; }

 private:
  int Fd_ = -1;
  bool Held_ = false;
};

}  // namespace quenby
