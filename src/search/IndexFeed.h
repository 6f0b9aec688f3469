#pragma once
// The texts of the messages an index update writes, read and extracted on
// threads of their own: parsing and decoding on some cores while SQLite
// writes on another. Each reading thread takes whole batches in turn
// (batch b goes to thread b mod n) and hands its texts over in small
// chunks through a short queue of its own, so the readers stay a few
// chunks ahead, memory stays bounded and the writer gets every batch in
// order.
//
// Each batch of folder reads is checked against the files at its end
// (TMesgReadBatch), and the chunk that ends a batch says whether its
// texts still hold.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "search/IndexedMesg.h"
#include "text/MimeMessage.h"

namespace quenby {

class TIndexFeed {
 public:
  // The texts of message number i, or nothing when it cannot be read now.
  // Called on several threads at once; scratch is the calling thread's own.
  using TRead = std::function<std::optional<TIndexedText>(std::int32_t i, TMimeMessage& scratch)>;
  // Asked before each message is read, on several threads at once; true
  // ends the feed at the end of the batch under way. It may raise: Next
  // raises it in turn, in the batches' order.
  using TStopped = std::function<bool()>;

  struct TText {
    std::int32_t Mesg;
    std::optional<TIndexedText> Text;
  };
  struct TChunk {
    std::vector<TText> Texts;
    bool BatchEnd = false;
    bool Intact = true;     // at a batch's end: no folder file changed under it
    bool Stopped = false;   // at a batch's end: the feed ends here
    std::int32_t Done = 0;  // at a batch's end: the messages looked at so far
  };

  // Starts reading messages 0 .. total-1 on the given number of threads,
  // which inherit the caller's priority.
  TIndexFeed(std::int32_t total, std::int32_t batchSize, int readers, TRead read, TStopped stopped);
  ~TIndexFeed();  // drops what is left and waits for the readers
  TIndexFeed(const TIndexFeed&) = delete;
  TIndexFeed& operator=(const TIndexFeed&) = delete;

  // The next chunk in message order, waiting for it; raises what its reader
  // raised. The feed ends with a batch's end that is stopped, not intact,
  // or at the last message.
  TChunk Next();

 private:
  struct TLane {
    std::deque<TChunk> Queue;
    std::exception_ptr Error;
    bool Finished = false;
    std::thread Thread;
  };

  void Reading(TLane& lane, std::int32_t firstBatch);
  // Ends the readers and waits for them.
  void Drop();
  // False when the consumer is gone.
  bool Push(TLane& lane, TChunk chunk);

  const std::int32_t Total_;
  const std::int32_t BatchSize_;
  const TRead Read_;
  const TStopped Stopped_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::vector<TLane> Lanes_;
  std::size_t Batch_ = 0;  // the batch Next takes from
  bool Dropped_ = false;   // the consumer is gone
};

}  // namespace quenby
