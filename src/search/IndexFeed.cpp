#include "search/IndexFeed.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "stores/MesgOeItems.h"

namespace quenby {
namespace {

// Small enough that the writer starts early and a stop is quick, large
// enough that the queue's lock is taken rarely.
constexpr std::size_t kChunkTexts = 64;
constexpr std::size_t kQueuedChunks = 4;

}  // namespace

TIndexFeed::TIndexFeed(std::int32_t total, std::int32_t batchSize, TRead read, TStopped stopped)
    : Read_(std::move(read)), Stopped_(std::move(stopped)) {
  // A new thread keeps its creator's nice value: an indexer at low
  // priority reads at low priority too.
  Thread_ = std::thread([this, total, batchSize = std::max(1, batchSize)] {
    try {
      Reading(total, batchSize);
    } catch (...) {
      const std::lock_guard lock(Mutex_);
      Error_ = std::current_exception();
    }
    const std::lock_guard lock(Mutex_);
    Finished_ = true;
    Changed_.notify_all();
  });
}

TIndexFeed::~TIndexFeed() {
  {
    const std::lock_guard lock(Mutex_);
    Dropped_ = true;
    Changed_.notify_all();
  }
  Thread_.join();
}

void TIndexFeed::Reading(std::int32_t total, std::int32_t batchSize) {
  for (std::int32_t mesg = 0; mesg < total;) {
    const std::int32_t end = std::min(total, mesg + batchSize);
    TFolderReadBatch reads;
    TChunk chunk;
    for (; mesg < end; ++mesg) {
      if (Stopped_ && Stopped_()) {
        chunk.Stopped = true;
        break;
      }
      chunk.Texts.push_back({mesg, Read_(mesg)});
      if (chunk.Texts.size() == kChunkTexts && !Push(std::exchange(chunk, {}))) return;
    }
    chunk.BatchEnd = true;
    chunk.Intact = reads.Close();
    chunk.Done = mesg;
    const bool last = chunk.Stopped || !chunk.Intact;
    if (!Push(std::move(chunk)) || last) return;
  }
}

bool TIndexFeed::Push(TChunk chunk) {
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [this] { return Dropped_ || Queue_.size() < kQueuedChunks; });
  if (Dropped_) return false;
  Queue_.push_back(std::move(chunk));
  Changed_.notify_all();
  return true;
}

TIndexFeed::TChunk TIndexFeed::Next() {
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [this] { return !Queue_.empty() || Finished_; });
  if (Queue_.empty()) {
    if (Error_) std::rethrow_exception(Error_);
    throw std::logic_error("index feed read past its end");
  }
  TChunk chunk = std::move(Queue_.front());
  Queue_.pop_front();
  Changed_.notify_all();
  return chunk;
}

}  // namespace quenby
