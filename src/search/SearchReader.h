#pragma once
// Runs searches in a store's index on a worker thread of its own, over one
// connection kept while the store stays the same, so that a window never
// waits on the database. Only the latest request counts: one not yet begun
// is replaced by a newer one. The answer comes through a callback on the
// worker: a window posts from it.
//
// A search asked again under the ticket of the last answer (the same
// search while its index grows) is answered with what changed since that
// answer, so that a window showing the hits updates only those.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "model/ExtThread.h"
#include "search/SearchQuery.h"

namespace quenby {

class TSearchReader {
 public:
  using TKeys = std::unordered_set<std::string>;
  struct THits {
    TKeys Added;    // every hit when Whole
    TKeys Removed;  // hits of the last answer that are no longer
    bool Whole = true;
    // The index was damaged or foreign: set aside for an empty one, which
    // must be built before it answers. No hits.
    bool Rebuilt = false;
  };
  // The keys of the hits, or the failure (ESearchQuery for a search FTS5
  // rejects); ticket is the request's.
  using TFound = std::function<void(std::uint64_t ticket, THits hits, std::exception_ptr error)>;

  // indexFile empty: each store's file in the cache folder.
  explicit TSearchReader(TFound onFound, std::string indexFile = {});
  ~TSearchReader();  // ends the worker and waits
  TSearchReader(const TSearchReader&) = delete;
  TSearchReader& operator=(const TSearchReader&) = delete;

  void Find(std::uint64_t ticket, const std::string& storePath, const TSearchQuery& query);
  // The next search opens the index file anew: it may have been set aside
  // and built again, and the open connection would still read the old one.
  void Reopen();

 private:
  struct TRequest {
    std::uint64_t Ticket;
    std::string StorePath;
    TSearchQuery Query;
  };
  void Serve();
  // The hits of request as an answer to it; keeps them for the next.
  THits Answer(const TRequest& request, TKeys found);

  TFound OnFound_;
  std::string IndexFile_;
  std::mutex Mutex_;
  std::condition_variable Wake_;
  std::optional<TRequest> Pending_;
  bool Reopen_ = false;
  bool Quit_ = false;
  TThreadRef Thread_{nullptr};
  // The worker's: the last answer, which a request under its ticket
  // continues.
  std::optional<TRequest> Answered_;
  TKeys AnsweredKeys_;
};

}  // namespace quenby
