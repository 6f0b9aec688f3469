#pragma once
// Makes the subject keys a re-sort lacks while its worker is still reading
// the items: a second thread keys what was read so far, and once the read
// is done the worker joins it. Making a key costs more than reading an
// item, and the read holds only one thread.

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

#include "model/mail/MesgOrder.h"

namespace quenby {

class TSubjectKeyMaker {
 public:
  // Starts the thread, unless keys have no subjects to make.
  explicit TSubjectKeyMaker(TMesgSortKeys& keys);
  // Stops the thread at its next chunk: the job was cancelled or failed.
  ~TSubjectKeyMaker();
  TSubjectKeyMaker(const TSubjectKeyMaker&) = delete;
  TSubjectKeyMaker& operator=(const TSubjectKeyMaker&) = delete;

  // Items before end were read; the caller's writes to keys before this
  // are seen by the thread.
  void Read(std::size_t end);
  // All items were read: this thread makes keys beside the other until
  // none is left. Raises what making one raised, ESortCancelled once
  // cancelled turns true.
  void Finish(const std::atomic<bool>* cancelled);

 private:
  void Run();
  // Makes the next chunk's keys; false when none is left.
  bool MakeChunk();
  void Stop();

  TMesgSortKeys& Keys_;
  const std::size_t Size_;
  // Items before it were read; kStopped when the thread must end.
  std::atomic<std::uint64_t> ReadTo_{0};
  std::atomic<std::size_t> Next_{0};  // the first item no thread took
  std::exception_ptr Failed_;         // the thread's, read after the join
  std::thread Thread_;
};

}  // namespace quenby
