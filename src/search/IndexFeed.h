#pragma once
// The texts of the messages an index update writes, read and extracted on a
// thread of their own: parsing and decoding on one core while SQLite writes
// on the other. They are handed over in small chunks through a short
// queue, so the reader stays a few chunks ahead and memory stays bounded.
//
// The reader works in the update's batches: each batch of folder reads is
// checked against the files at its end (TFolderReadBatch), and the chunk
// that ends a batch says whether its texts still hold.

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

namespace quenby {

class TIndexFeed {
 public:
  // The texts of message number i, or nothing when it cannot be read now.
  using TRead = std::function<std::optional<TIndexedText>(std::int32_t i)>;
  // Asked before each message is read; true ends the feed at the end of
  // the batch under way. It may raise: Next raises it in turn.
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

  // Starts reading messages 0 .. total-1 on a thread that inherits the
  // caller's priority.
  TIndexFeed(std::int32_t total, std::int32_t batchSize, TRead read, TStopped stopped);
  ~TIndexFeed();  // drops what is left and waits for the reader
  TIndexFeed(const TIndexFeed&) = delete;
  TIndexFeed& operator=(const TIndexFeed&) = delete;

  // The next chunk, waiting for it; raises what the reader raised. The
  // feed ends with a batch's end that is stopped, not intact, or at the
  // last message.
  TChunk Next();

 private:
  void Reading(std::int32_t total, std::int32_t batchSize);
  // False when the consumer is gone.
  bool Push(TChunk chunk);

  TRead Read_;
  TStopped Stopped_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  std::deque<TChunk> Queue_;
  std::exception_ptr Error_;
  bool Dropped_ = false;   // the consumer is gone
  bool Finished_ = false;  // the reader is done
  std::thread Thread_;
};

}  // namespace quenby
