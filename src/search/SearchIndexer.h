#pragma once
// Brings a store's index up to date on a worker thread of low priority.
// The worker reads the store into a collection of its own first: nothing a
// window shows is touched, so a window may reload or drop its list while a
// run goes on. Stopping keeps the batches already committed, so the next
// run goes on from there. The callbacks run on the worker: a window posts
// from them.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "model/ExtThread.h"
#include "search/SearchIndex.h"

namespace quenby {

class TMesgItems;

class TSearchIndexer {
 public:
  struct TEvents {
    std::function<void(std::int32_t done, std::int32_t total)> OnProgress;
    // The update's end: stopped or whole; error is set when it failed.
    std::function<void(const TIndexUpdate&, std::exception_ptr error)> OnDone;
  };
  // Reads the store whole, on the worker; it may look at the thread's
  // Terminated to break off early.
  using TReader = std::function<std::unique_ptr<TMesgItems>(TExtThread& thread)>;

  TSearchIndexer() = default;
  ~TSearchIndexer();  // stops and waits
  TSearchIndexer(const TSearchIndexer&) = delete;
  TSearchIndexer& operator=(const TSearchIndexer&) = delete;

  // Starts reading and indexing the store into its index, after stopping a
  // run that is under way. indexFile empty: the store's file in the cache
  // folder.
  void Start(TReader read, const std::string& storePath, TEvents events,
             const std::string& indexFile = {});
  // Breaks the run off and waits for its end: the run ends after the
  // message it is reading, committing its batch so far.
  void Stop();
  bool Running() const;
  // True while a Stop waits for the run to end.
  bool Stopping() const { return Stopping_.load(); }

  // Messages between two commits, for the runs started from then on.
  std::int32_t BatchSize = TIndexProgress().BatchSize;

 private:
  TThreadRef Thread_{nullptr};
  std::atomic<bool> Stopping_{false};
};

}  // namespace quenby
