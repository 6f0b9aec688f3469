/*
 * Runs an index update's readers on threads of their own and hands their texts to one consumer in
 * message order. Each lane owns a thread and a queue. Reading pushes chunks through Push, and Next
 * takes from one lane until that batch ends. One mutex and condition variable guard every queue,
 * flag and error.
 */
#include "search/IndexFeed.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "model/mail/MesgReadBatch.h"

namespace quenby {
namespace {

// Small enough that the writer starts early and a stop is quick, large
// enough that the queue's lock is taken rarely.
constexpr std::size_t kChunkTexts = 64;
// At most 4 queued chunks of 64 texts per lane, plus the chunk a reader is filling.
constexpr std::size_t kQueuedChunks = 4;

}  // namespace

TIndexFeed::TIndexFeed(std::int32_t total, std::int32_t batchSize, int readers, TRead read,
                       TStopped stopped)
    : Total_(total),
      BatchSize_(std::max(1, batchSize)),
      Read_(std::move(read)),
      Stopped_(std::move(stopped)),
      Lanes_(static_cast<std::size_t>(std::max(1, readers))) {
  // A new thread keeps its creator's nice value: an indexer at low
  // priority reads at low priority too.
  try {
    for (std::size_t i = 0; i < Lanes_.size(); ++i)
      Lanes_[i].Thread = std::thread([this, i] {
        TLane& lane = Lanes_[i];
        try {
          Reading(lane, static_cast<std::int32_t>(i));
        } catch (...) {
          const std::lock_guard lock(Mutex_);
          lane.Error = std::current_exception();
        }
        const std::lock_guard lock(Mutex_);
        lane.Finished = true;
        Changed_.notify_all();
      });
  } catch (...) {
    Drop();  // no thread could be made: the ones made must not outlive this
    throw;
  }
}

TIndexFeed::~TIndexFeed() {
  Drop();
}

void TIndexFeed::Drop() {
  {
    const std::lock_guard lock(Mutex_);
    Dropped_ = true;
    Changed_.notify_all();
  }
  for (TLane& lane : Lanes_)
    if (lane.Thread.joinable()) lane.Thread.join();
}

void TIndexFeed::Reading(TLane& lane, std::int32_t firstBatch) {
  TMimeMessage scratch;
  const auto step = static_cast<std::int64_t>(Lanes_.size()) * BatchSize_;
  // Lane i takes batches i, i+n, i+2n. With 2 lanes of 256, lane 0 starts at 0 and 512, lane 1 at
  // 256 and 768. The start is 64-bit, so adding step near Total_ cannot overflow.
  for (std::int64_t start = std::int64_t{firstBatch} * BatchSize_; start < Total_; start += step) {
    auto mesg = static_cast<std::int32_t>(start);
    const std::int32_t end = std::min<std::int64_t>(Total_, start + BatchSize_);
    TMesgReadBatch reads;
    TChunk chunk;
    for (; mesg < end; ++mesg) {
      if (Stopped_ && Stopped_()) {
        chunk.Stopped = true;
        break;
      }
      chunk.Texts.push_back({mesg, Read_(mesg, scratch)});
      // std::exchange hands over the full chunk and leaves an empty one. A false Push means the
      // feed was dropped.
      if (chunk.Texts.size() == kChunkTexts && !Push(lane, std::exchange(chunk, {}))) return;
    }
    chunk.BatchEnd = true;
    chunk.Intact = reads.Close();
    // One past the last message looked at. Since batches reach Next in order, this is also the
    // count looked at so far.
    chunk.Done = mesg;
    const bool last = chunk.Stopped || !chunk.Intact;
    if (!Push(lane, std::move(chunk)) || last) return;
  }
}

bool TIndexFeed::Push(TLane& lane, TChunk chunk) {
  std::unique_lock lock(Mutex_);
  Changed_.wait(lock, [&] { return Dropped_ || lane.Queue.size() < kQueuedChunks; });
  if (Dropped_) return false;
  lane.Queue.push_back(std::move(chunk));
  Changed_.notify_all();
  return true;
}

TIndexFeed::TChunk TIndexFeed::Next() {
  std::unique_lock lock(Mutex_);
  TLane& lane = Lanes_[Batch_ % Lanes_.size()];
  Changed_.wait(lock, [&] { return !lane.Queue.empty() || lane.Finished; });
  if (lane.Queue.empty()) {
    if (lane.Error) std::rethrow_exception(lane.Error);
    throw std::logic_error("index feed read past its end");
  }
  TChunk chunk = std::move(lane.Queue.front());
  lane.Queue.pop_front();
  // Only a batch's end moves Next on to the next lane. The notify wakes a reader waiting for room.
  if (chunk.BatchEnd) ++Batch_;
  Changed_.notify_all();
  return chunk;
}

}  // namespace quenby
