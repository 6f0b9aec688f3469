#pragma once
// The full-text index of one store: an SQLite FTS5 database in the user's
// cache folder (never beside the store, which the program does not write),
// named by a hash of the store's path and holding that path, so that a
// file of another store or program is never taken for it.
//
// Each message is kept with its key, size and change stamp: an update reads
// only the messages that are new or changed and drops those that are gone.
// Work is committed in batches, so an update that is stopped keeps what it
// did and the next one goes on from there. A damaged or foreign file is
// set aside (renamed with ".damaged") and the index is built anew.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileState.h"
#include "search/SearchQuery.h"

namespace quenby {

class TLoadedMesgs;
class TMesgItems;
class TSqliteDb;

struct TIndexProgress {
  // After each batch: the messages looked at so far, of all.
  std::function<void(std::int32_t done, std::int32_t total)> OnProgress;
  // Asked before each message is read, on the thread that reads them, and
  // on the caller's while the update waits for another update of the
  // index; true commits what was read and ends the update. It may also
  // raise, which keeps the batches committed before.
  std::function<bool()> Stopped;
  // Messages read and written between two commits.
  std::int32_t BatchSize = 5000;
  // Threads that read and extract the messages' texts; 0: as the machine's
  // cores allow. One reads them in the store's order.
  int Readers = 0;
};

struct TIndexUpdate {
  std::int32_t Added = 0;
  std::int32_t Changed = 0;
  std::int32_t Removed = 0;
  std::int32_t Kept = 0;
  bool Stopped = false;
  // The store changed under a batch: the rest waits for the next update,
  // so the index is not whole although nobody stopped it.
  bool Interrupted = false;
  // Messages whose text could not be read when their turn came (a file
  // gone or rewritten since the listing): not indexed, read next time.
  std::int32_t Unreadable = 0;
};

// An update and the search after it.
struct TIndexSearch {
  TIndexUpdate Update;
  std::vector<std::string> Keys;  // the hits, in no particular order
};

class TSearchIndex {
 public:
  // Opens or creates the index of the store at storePath in the cache
  // folder. Raises EStreamError when the cache folder cannot be made.
  explicit TSearchIndex(const std::string& storePath);
  // The index in the given file (tests and benchmarks name their own).
  TSearchIndex(const std::string& storePath, const std::string& indexFile);
  ~TSearchIndex();

  // Brings the index up to the collection, which must be loaded whole (a
  // message missing from it is dropped from the index). Safe beside a view
  // of the collection: fields are read under its read lock, message texts
  // outside it. Updates of one index run one at a time, in this process or
  // another (TIndexUpdateLock): a second waits for the first, and a stop
  // asked meanwhile ends it as Stopped.
  TIndexUpdate Update(TMesgItems& items, const TIndexProgress& progress = {});
  // The same beside a load, which hands its batches to loaded: messages
  // are read as they arrive, and those gone from the store are dropped at
  // the load's end. A load that fails raises its error here, the batches
  // committed before it kept; its collection may be gone by then.
  TIndexUpdate Update(TLoadedMesgs& loaded, const TIndexProgress& progress = {});
  // The keys of the matching messages, in no particular order; an empty
  // query matches every message. Raises ESearchQuery for a search FTS5
  // rejects.
  std::vector<std::string> Find(const TSearchQuery& query);
  // Update, then Find; an index found damaged on the way is set aside and
  // built anew once.
  TIndexSearch UpdateAndFind(TMesgItems& items, const TSearchQuery& query,
                             const TIndexProgress& progress = {});
  // The same beside a load; an index rebuilt on the way waits for the load's
  // end and reads the whole collection.
  TIndexSearch UpdateAndFind(TMesgItems& items, TLoadedMesgs& loaded, const TSearchQuery& query,
                             const TIndexProgress& progress = {});

  // Update of a loaded collection; an index found damaged on the way is
  // set aside and built anew once.
  TIndexUpdate UpdateOrRebuild(TMesgItems& items, const TIndexProgress& progress = {});
  // Sets the file aside and starts a new, empty one: for a reader that
  // found the index damaged.
  void Rebuild();

  const std::string& IndexFile() const { return IndexFile_; }
  // Where a damaged or foreign file was moved; empty when none was.
  const std::string& SetAsideFile() const { return SetAside_; }
  // Another file took the index file's name since it was opened (another
  // program set it aside and built it anew); a file gone is none.
  bool Replaced() const;

 private:
  void Open();
  void OpenOrSetAside();
  void Create();
  bool Fits();
  void SetAside();
  void CheckDecoding();
  // Runs work(retried); the first time it finds the index damaged, sets the
  // file aside, builds it anew and runs work(true) once the load is over.
  template <class TWork>
  auto Rebuilding(TLoadedMesgs& loaded, const TWork& work);

  std::string StorePath_;
  std::string IndexFile_;
  std::string SetAside_;
  std::unique_ptr<TSqliteDb> Db_;
  TFileState Opened_;  // of the file Db_ opened
};

// The index file of a store: $XDG_CACHE_HOME/quenby-mailer/search/ and a
// hash of the store's absolute path.
std::string SearchIndexFile(const std::string& storePath);

}  // namespace quenby
