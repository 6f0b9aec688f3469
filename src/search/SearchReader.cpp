/*
 * Runs searches on a worker thread of its own and hands each result to OnFound_ on that thread.
 * Find leaves the latest request in one slot and wakes Serve, which takes it under Mutex_, keeps
 * one TSearchIndex open across requests and reopens it when Reopen was asked, the store path
 * changes, the file was replaced or a failure struck. Answer compares each result with the one
 * before: a repeat of the same ticket, store and query text is sent as keys added and removed,
 * anything else as all its keys.
 */
#include "search/SearchReader.h"

#include <memory>
#include <utility>
#include <vector>

#include "search/SearchIndex.h"
#include "search/SqliteDb.h"

namespace quenby {

TSearchReader::TSearchReader(TFound onFound, std::string indexFile)
    : OnFound_(std::move(onFound)), IndexFile_(std::move(indexFile)) {
  auto* thread = new TExtThread(&Thread_, [this](TExtThread&) { Serve(); });
  thread->Start();
}

TSearchReader::~TSearchReader() {
  {
    // Quit_ is set under the mutex so that Serve's wait predicate cannot miss it between its check
    // and its sleep.
    std::lock_guard guard(Mutex_);
    Quit_ = true;
  }
  Wake_.notify_one();
  FreeThread(Thread_, true);
}

void TSearchReader::Find(std::uint64_t ticket, const std::string& storePath,
                         const TSearchQuery& query) {
  {
    std::lock_guard guard(Mutex_);
    // A newer request overwrites one Serve has not taken yet, so only the latest of a quick run of
    // calls is searched.
    Pending_ = TRequest{ticket, storePath, query};
  }
  Wake_.notify_one();
}

void TSearchReader::Reopen() {
  std::lock_guard guard(Mutex_);
  // Read only when Serve takes its next request, which then drops the open index.
  Reopen_ = true;
}

void TSearchReader::Serve() {
  std::unique_ptr<TSearchIndex> index;
  std::string openPath;
  for (;;) {
    TRequest request;
    {
      std::unique_lock lock(Mutex_);
      Wake_.wait(lock, [this] { return Quit_ || Pending_; });
      if (Quit_) return;
      request = std::move(*Pending_);
      Pending_.reset();
      if (std::exchange(Reopen_, false)) index.reset();
    }
    THits hits;
    std::exception_ptr error;
    try {
      // Another program set the file aside and built it anew.
      if (index && index->Replaced()) index.reset();
      if (!index || openPath != request.StorePath) {
        index.reset();
        index = IndexFile_.empty() ? std::make_unique<TSearchIndex>(request.StorePath)
                                   : std::make_unique<TSearchIndex>(request.StorePath, IndexFile_);
        openPath = request.StorePath;
        // A damaged or foreign file was set aside for an empty one.
        hits.Rebuilt = !index->SetAsideFile().empty();
      }
      if (!hits.Rebuilt) {
        try {
          const std::vector<std::string> found = index->Find(request.Query);
          hits = Answer(request, TKeys(found.begin(), found.end()));
        } catch (const ESqliteError& e) {
          // Only a damaged file is rebuilt here; any other SQLite error reaches the outer catch,
          // which drops the index.
          if (!e.Damaged()) throw;
          index->Rebuild();
          hits.Rebuilt = true;
        }
      }
      // Nothing found in an empty index is no answer: the next is whole.
      if (hits.Rebuilt) Answered_.reset();
    } catch (const ESearchQuery&) {
      // A rejected query says nothing about the file, so the open index is kept.
      error = std::current_exception();
    } catch (...) {
      error = std::current_exception();
      index.reset();  // tried afresh next time
    }
    // A failure changes no hits the asker shows, but the next answer is
    // whole all the same.
    if (error) Answered_.reset();
    OnFound_(request.Ticket, std::move(hits), error);
  }
}

TSearchReader::THits TSearchReader::Answer(const TRequest& request, TKeys found) {
  THits hits;
  // With previous keys {a, b} and now {b, c} for the same ticket, store and text, Added is {c} and
  // Removed is {a}.
  if (Answered_ && Answered_->Ticket == request.Ticket &&
      Answered_->StorePath == request.StorePath && Answered_->Query.Text == request.Query.Text) {
    hits.Whole = false;
    for (const std::string& key : found)
      if (!AnsweredKeys_.contains(key)) hits.Added.insert(key);
    for (const std::string& key : AnsweredKeys_)
      if (!found.contains(key)) hits.Removed.insert(key);
    AnsweredKeys_ = std::move(found);
  } else {
    hits.Added = found;
    AnsweredKeys_ = std::move(found);
  }
  Answered_ = request;
  return hits;
}

}  // namespace quenby
