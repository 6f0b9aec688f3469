#include "search/SearchIndex.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/LegacyCodePage.h"
#include "search/IndexFeed.h"
#include "search/IndexedMesg.h"
#include "search/LoadedMesgs.h"
#include "search/SqliteDb.h"
#include "search/UpdateLock.h"
#include "settings/Options.h"

namespace quenby {
namespace {

constexpr std::string_view kFormat = "quenby-search 3";

// The texts themselves are not kept (content = ''), only their terms: the
// index is then a third of the size and far less is written. Such a table
// cannot drop a text unless given it again, so a changed or removed message
// leaves its terms behind under an id no row of messages holds any more
// (the meta value "next id" gives each id once); searches go through
// messages and never see them. The meta value "orphans" counts them. The
// ids are counted here rather than by AUTOINCREMENT, and keys are not
// indexed (an update reads them all at once): a row is then one insert,
// not three, which took a sixth of the writing thread's time.
//
// FTS5 writes out the terms it holds in memory as a new segment when they
// pass hashsize (1 MB by default) and merges segments when automerge (4 by
// default) of one size have gathered. A batch's terms held whole and fewer
// merges cut the CPU time of building the index by about a fifth; a
// search reads a few more segments, well under a millisecond more.
constexpr std::string_view kSchema = R"(
CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE messages(id INTEGER PRIMARY KEY, key TEXT NOT NULL,
                      size INTEGER NOT NULL, stamp INTEGER NOT NULL, date REAL NOT NULL);
CREATE VIRTUAL TABLE mesgtext USING fts5(subject, sender, recipients, attachments, body,
                                         tokenize = 'unicode61 remove_diacritics 2',
                                         content = '', columnsize = 0);
INSERT INTO mesgtext(mesgtext, rank) VALUES('hashsize', 16777216);
INSERT INTO mesgtext(mesgtext, rank) VALUES('automerge', 8);
)";

// What decides the decoded texts: a change makes every stored text stale.
std::string Decoding() {
  return LegacyCodePage() + (AutoRusEnabled() ? " autorus" : "");
}

class TTransaction {
 public:
  // Every transaction here writes: it takes the write lock at once, waiting
  // for another program's, rather than failing when it first writes after
  // another program wrote since it read.
  explicit TTransaction(TSqliteDb& db) : Db_(db) { Db_.Execute("BEGIN IMMEDIATE"); }
  ~TTransaction() {
    if (Open_) try {
        Db_.Execute("ROLLBACK");
      } catch (const ESqliteError&) {
        // The connection rolls back on its own when it closes.
      }
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit() {
    Db_.Execute("COMMIT");
    Open_ = false;
  }

 private:
  TSqliteDb& Db_;
  bool Open_ = true;
};

struct TStored {
  std::int64_t Id;
  std::int64_t Size;
  std::int64_t Stamp;
};

struct TEntry {
  TItemRef<TMesgItem> Item;
  TMesgIdentity Identity;
  std::string Subject;
  const TStored* Stored = nullptr;  // nil: new
  std::int64_t Place;               // FilePlace
};

std::int64_t TableCount(TSqliteDb& db) {
  TSqliteStatement tables = db.Prepare("SELECT count(*) FROM sqlite_master");
  tables.Step();
  return tables.Integer(0);
}

std::string MetaValue(TSqliteDb& db, std::string_view name) {
  TSqliteStatement select = db.Prepare("SELECT value FROM meta WHERE name = ?1");
  select.Bind(1, name);
  return select.Step() ? select.Text(0) : std::string();
}

void SetMetaValue(TSqliteDb& db, std::string_view name, std::string_view value) {
  TSqliteStatement insert = db.Prepare("INSERT OR REPLACE INTO meta(name, value) VALUES(?1, ?2)");
  insert.Bind(1, name);
  insert.Bind(2, value);
  insert.Step();
}

std::int64_t MetaInteger(TSqliteDb& db, std::string_view name) {
  const std::string value = MetaValue(db, name);
  std::int64_t number = 0;
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

std::int64_t Orphans(TSqliteDb& db) {
  return MetaInteger(db, "orphans");
}

// Every message and every term, orphans included; inside a transaction.
void ClearIndex(TSqliteDb& db) {
  db.Execute("INSERT INTO mesgtext(mesgtext) VALUES('delete-all'); DELETE FROM messages");
  SetMetaValue(db, "orphans", "0");
}

// The writes of one update, prepared once. No statement here opens a
// statement savepoint (no RETURNING, no INSERT ... SELECT, no OR REPLACE),
// at which FTS5 would write out the terms it holds in memory: a batch's
// texts go into the index as one segment at its commit.
class TIndexWriter {
 public:
  explicit TIndexWriter(TSqliteDb& db)
      : Db_(db),
        AddRow_(db.Prepare(
            "INSERT INTO messages(id, key, size, stamp, date) VALUES(?1, ?2, ?3, ?4, ?5)")),
        DeleteRow_(db.Prepare("DELETE FROM messages WHERE id = ?1")),
        AddText_(db.Prepare("INSERT INTO mesgtext(rowid, subject, sender, recipients, "
                            "attachments, body) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")),
        Orphans_(Orphans(db)),
        SavedOrphans_(Orphans_),
        NextId_(std::max<std::int64_t>(1, MetaInteger(db, "next id"))),
        SavedNextId_(NextId_) {}

  // The counts into the meta table: before each commit.
  void Flush() {
    if (Orphans_ != SavedOrphans_) SetMetaValue(Db_, "orphans", std::to_string(Orphans_));
    if (NextId_ != SavedNextId_) SetMetaValue(Db_, "next id", std::to_string(NextId_));
    SavedOrphans_ = Orphans_;
    SavedNextId_ = NextId_;
  }

  void Remove(std::int64_t id) {
    Run(DeleteRow_, id);
    ++Orphans_;
  }

  // A changed message gets a new id: its old terms stay, orphaned.
  void Write(const TEntry& entry, const TIndexedText& text) {
    if (entry.Stored) Remove(entry.Stored->Id);
    const TMesgIdentity& m = entry.Identity;
    const std::int64_t id = NextId_++;
    Run(AddRow_, id, m.Key, m.Size, m.Stamp, m.Date);
    AddText_.Bind(1, id);
    int column = 2;  // the texts outlive the Step
    for (const std::string* part :
         {&text.Subject, &text.Sender, &text.Recipients, &text.Attachments, &text.Body})
      AddText_.BindKept(column++, *part);
    AddText_.Step();
    AddText_.Reset();
  }

 private:
  // Binds the values to ?1, ?2, ... in turn and runs the statement.
  template <class... TValues>
  static void Run(TSqliteStatement& statement, const TValues&... values) {
    int index = 0;
    (statement.Bind(++index, values), ...);
    statement.Step();
    statement.Reset();
  }

  TSqliteDb& Db_;
  TSqliteStatement AddRow_, DeleteRow_, AddText_;
  std::int64_t Orphans_, SavedOrphans_;
  std::int64_t NextId_, SavedNextId_;
};

// The reading threads take turns by read batches this small, so that all of
// them work at once: each runs only a few chunks ahead of the writer, which
// takes the batches in order. With whole commits of thousands of messages
// in turn, one reader at a time kept the writer waiting.
constexpr std::int32_t kReadBatch = 256;

// Read batches of at most kReadBatch messages that make up a commit of
// commitSize messages.
std::int32_t ReadBatch(std::int32_t commitSize) {
  commitSize = std::max(1, commitSize);
  const std::int32_t batches = (commitSize + kReadBatch - 1) / kReadBatch;
  return (commitSize + batches - 1) / batches;
}

// The transaction of an update, open across rounds: beside a load, the
// first rounds are a few hundred messages each, and a commit of each would
// make as many small index segments, which FTS5 then merges. A commit comes
// once a commit's worth of messages were looked at, at a read batch's end.
class TCommits {
 public:
  TCommits(TSqliteDb& db, TIndexWriter& writer, std::int32_t size)
      : Db_(db), Writer_(writer), Size_(std::max(1, size)) {}

  // A message looked at: written when its text could be read.
  void Add(const TEntry& entry, const std::optional<TIndexedText>& text) {
    ++LookedAt_;
    if (!text) return;
    if (!Open_) Open_.emplace(Db_);
    Writer_.Write(entry, *text);
    ++(entry.Stored ? Pending_.Changed : Pending_.Added);
  }
  // The removals of messages gone, inside the same transaction.
  void Remove(std::int64_t id) {
    if (!Open_) Open_.emplace(Db_);
    Writer_.Remove(id);
  }
  bool Due() const { return LookedAt_ >= Size_; }
  // Commits and counts what it wrote into result; false when nothing was
  // written since the last commit.
  bool Commit(TIndexUpdate& result) {
    result.Added += Pending_.Added;
    result.Changed += Pending_.Changed;
    Pending_ = {};
    LookedAt_ = 0;
    if (!Open_) return false;
    Writer_.Flush();
    Open_->Commit();
    Open_.reset();
    return true;
  }

 private:
  TSqliteDb& Db_;
  TIndexWriter& Writer_;
  const std::int32_t Size_;
  std::optional<TTransaction> Open_;  // rolled back unless committed
  TIndexUpdate Pending_;
  std::int32_t LookedAt_ = 0;
};

// Reads and writes one round's messages in their files' order, committing
// as commits says at read batches' ends; a stop commits what was read, a
// changed folder file rolls back what was not committed (result says which
// ended the round early).
void WriteRound(std::vector<TEntry>& entries, TCommits& commits, int readers,
                const TIndexProgress& progress, std::int32_t& before, TIndexUpdate& result) {
  // A folder file is read forward, and a stopped update has covered the
  // start of the store.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Place < b.Place; });
  const auto total = static_cast<std::int32_t>(entries.size());
  if (total == 0) return;
  TIndexFeed feed(
      total, ReadBatch(progress.BatchSize), readers,
      [&entries](std::int32_t i, TMimeMessage& message) -> std::optional<TIndexedText> {
        const TEntry& entry = entries[static_cast<std::size_t>(i)];
        try {
          entry.Item->LoadMessage(message, false);
        } catch (const EStreamError&) {
          return std::nullopt;  // unreadable now (a file gone meanwhile): tried again next time
        }
        return IndexedText(entry.Subject, message);
      },
      progress.Stopped);
  for (;;) {
    const TIndexFeed::TChunk chunk = feed.Next();
    for (const TIndexFeed::TText& text : chunk.Texts) {
      commits.Add(entries[static_cast<std::size_t>(text.Mesg)], text.Text);
      if (!text.Text) ++result.Unreadable;
    }
    if (!chunk.BatchEnd) continue;
    // A folder file changed under a read batch: its texts may be other
    // messages'. What was not committed is rolled back and the rest left
    // for the next update, after the list has read the file again.
    if (!chunk.Intact) {
      result.Interrupted = true;
      return;
    }
    if (chunk.Stopped || commits.Due()) {
      commits.Commit(result);
      if (progress.OnProgress) progress.OnProgress(before + chunk.Done, before + total);
    }
    if (chunk.Stopped) {
      result.Stopped = true;
      return;
    }
    if (chunk.Done == total) break;
  }
  before += total;
}

// Every message of a loaded collection, as one batch of a load that ended.
void AddWhole(TMesgItems& items, TLoadedMesgs& into) {
  // Held while Add takes references of its own: a deleted item is not acquired.
  std::vector<TItemRef<TMesgItem>> held;
  std::vector<TObject*> batch;
  {
    TReadLock read(items.Lock());
    for (std::int32_t i = 0; i < items.Count(); ++i)
      if (TItemRef<TMesgItem> item(static_cast<TMesgItem*>(items.AcquireItem(i))); item) {
        batch.push_back(item.get());
        held.push_back(std::move(item));
      }
  }
  into.Add(batch);
  into.End();
}

// Parsing a message (GMime's tree above all) costs more than writing its
// terms: two readers keep the writer busy on two cores, more on a larger
// machine, where the writer soon sets the pace.
int DefaultReaders() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 2, 4);
}

// A write-ahead log: a crash loses at most the batch under way, and the
// next update redoes it. The larger cache keeps the index's merges in memory.
// Pages of 16 KB (a new file's; a file keeps its own) write an index in a
// quarter of the system calls of 4 KB ones, and it is no larger.
// Turning a new file's journal into a log takes the file alone for a
// moment; another program doing the same meanwhile is answered "busy" at
// once, without the busy wait, and tries again.
std::unique_ptr<TSqliteDb> OpenDb(const std::string& file) {
  auto db = std::make_unique<TSqliteDb>(file);
  for (int tries = 1;; ++tries) {
    try {
      db->Execute(
          "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
          "PRAGMA cache_size = -65536");
      return db;
    } catch (const ESqliteError& e) {
      if (e.Code != SQLITE_BUSY || tries == 100) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The store's absolute path without links or dot elements: what names it.
std::string StoreName(const std::string& storePath) {
  std::error_code error;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(storePath, error), error)
      .string();
}

}  // namespace

std::string SearchIndexFile(const std::string& storePath) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(StableHash(StoreName(storePath))));
  return SpecialFolder(TSpecialFolder::Cache) + "quenby-mailer/search/" + hex + ".sqlite";
}

TSearchIndex::TSearchIndex(const std::string& storePath)
    : TSearchIndex(storePath, SearchIndexFile(storePath)) {}

TSearchIndex::TSearchIndex(const std::string& storePath, const std::string& indexFile)
    : StorePath_(StoreName(storePath)), IndexFile_(indexFile) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(IndexFile_).parent_path();
  std::filesystem::create_directories(folder, error);
  // The index holds the messages' texts: for the user's eyes only.
  if (!error)
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  if (error) throw EStreamError(TStreamErrorKind::CannotCreate, folder.string(), error.message());
  Open();
}

TSearchIndex::~TSearchIndex() = default;

void TSearchIndex::Open() {
  OpenOrSetAside();
  Opened_ = FileStateOf(IndexFile_);
}

bool TSearchIndex::Replaced() const {
  const TFileState now = FileStateOf(IndexFile_);
  return now != TFileState{} && !now.SameFile(Opened_);
}

void TSearchIndex::OpenOrSetAside() {
  try {
    Db_ = OpenDb(IndexFile_);
    if (Fits()) return;
  } catch (const ESqliteError& e) {
    if (!e.Damaged()) throw EStreamError(TStreamErrorKind::CannotOpen, IndexFile_, e.what());
  }
  SetAside();
  try {
    Db_ = OpenDb(IndexFile_);
    Create();
  } catch (const ESqliteError& e) {
    throw EStreamError(TStreamErrorKind::CannotCreate, IndexFile_, e.what());
  }
}

bool TSearchIndex::Fits() {
  if (TableCount(*Db_) == 0) Create();
  try {
    return MetaValue(*Db_, "format") == kFormat && MetaValue(*Db_, "store") == StorePath_;
  } catch (const ESqliteError& e) {
    if (e.Damaged()) throw;
    return false;  // another program's database: no table of ours
  }
}

void TSearchIndex::Create() {
  TTransaction transaction(*Db_);
  // Another program opening the new file at the same time may have made
  // the tables first: its transaction ended before this one could begin.
  if (TableCount(*Db_) > 0) return;
  Db_->Execute(kSchema);
  SetMetaValue(*Db_, "format", kFormat);
  SetMetaValue(*Db_, "store", StorePath_);
  SetMetaValue(*Db_, "decoding", Decoding());
  SetMetaValue(*Db_, "orphans", "0");
  transaction.Commit();
}

void TSearchIndex::SetAside() {
  Db_.reset();
  SetAside_ = IndexFile_ + ".damaged";
  std::error_code error;
  std::filesystem::rename(IndexFile_, SetAside_, error);
  if (error) std::filesystem::remove(IndexFile_, error);
  // The journal of the old file must not be replayed into the new one.
  std::filesystem::remove(IndexFile_ + "-wal", error);
  std::filesystem::remove(IndexFile_ + "-shm", error);
}

void TSearchIndex::CheckDecoding() {
  const std::string decoding = Decoding();
  if (MetaValue(*Db_, "decoding") == decoding) return;
  TTransaction transaction(*Db_);
  ClearIndex(*Db_);
  SetMetaValue(*Db_, "decoding", decoding);
  transaction.Commit();
}

TIndexUpdate TSearchIndex::Update(TMesgItems& items, const TIndexProgress& progress) {
  TLoadedMesgs all;
  AddWhole(items, all);
  return Update(all, progress);
}

TIndexUpdate TSearchIndex::Update(TLoadedMesgs& loaded, const TIndexProgress& progress) {
  // Before anything of the index is read.
  const TIndexUpdateLock lock(IndexFile_, progress.Stopped);
  if (!lock.Held()) {
    TIndexUpdate stopped;
    stopped.Stopped = true;
    return stopped;
  }
  CheckDecoding();
  std::unordered_map<std::string, TStored> stored;
  {
    TSqliteStatement rows = Db_->Prepare("SELECT id, key, size, stamp FROM messages");
    while (rows.Step())
      stored.emplace(rows.Text(1), TStored{rows.Integer(0), rows.Integer(2), rows.Integer(3)});
  }
  // More orphans than messages: the index is mostly dead terms, and is
  // built again.
  if (Orphans(*Db_) > static_cast<std::int64_t>(stored.size())) {
    TTransaction transaction(*Db_);
    ClearIndex(*Db_);
    transaction.Commit();
    stored.clear();
  }
  TIndexUpdate result;
  std::unordered_set<std::string> seen;
  TIndexWriter writer(*Db_);
  TCommits commits(*Db_, writer, progress.BatchSize);
  const int readers = progress.Readers > 0 ? progress.Readers : DefaultReaders();
  // Enough messages for a read batch on each reading thread before a round
  // starts: the load outruns the reading, so later rounds are larger.
  const auto roundSize =
      static_cast<std::size_t>(readers) * static_cast<std::size_t>(ReadBatch(progress.BatchSize));
  std::int32_t before = 0;  // messages of the rounds before
  for (;;) {
    std::vector<TItemRef<TMesgItem>> arrived;
    try {
      arrived = loaded.Take(roundSize);
    } catch (...) {
      // What was read before the load failed is kept; the load's error is
      // the one to report, whatever the commit meets.
      try {
        commits.Commit(result);
      } catch (const ESqliteError&) {
      }
      throw;
    }
    if (arrived.empty()) break;
    std::vector<TEntry> entries;
    {
      // Through the items: a load that failed has freed its collection.
      TReadLock read(arrived.front()->Lock());
      for (TItemRef<TMesgItem>& item : arrived) {
        TMesgIdentity identity = MesgIdentity(*item.get());
        if (!seen.insert(identity.Key).second) continue;
        const auto old = stored.find(identity.Key);
        const TStored* match = old == stored.end() ? nullptr : &old->second;
        if (match && match->Size == identity.Size && match->Stamp == identity.Stamp) {
          ++result.Kept;
          continue;
        }
        std::string subject(item->Subject());
        const std::int64_t place = item->FilePlace();
        entries.push_back({std::move(item), std::move(identity), std::move(subject), match, place});
      }
    }
    WriteRound(entries, commits, readers, progress, before, result);
    if (result.Stopped || result.Interrupted) return result;
  }
  for (const auto& [key, row] : stored)
    if (!seen.count(key)) {
      commits.Remove(row.Id);
      ++result.Removed;
    }
  // The bar ends full when anything was read, even if nothing could be written.
  if (commits.Commit(result) || before > 0)
    if (progress.OnProgress) progress.OnProgress(before, before);
  return result;
}

std::vector<std::string> TSearchIndex::Find(const TSearchQuery& query) {
  std::string sql = query.Match.empty()
                        ? "SELECT key FROM messages AS m WHERE 1"
                        : "SELECT m.key FROM mesgtext JOIN messages AS m ON m.id = mesgtext.rowid "
                          "WHERE mesgtext MATCH ?1";
  // An unknown date is outside every range.
  if (query.After || query.Before) sql += " AND m.date <> 0";
  if (query.After) sql += " AND m.date >= ?2";
  if (query.Before) sql += " AND m.date < ?3";
  std::vector<std::string> keys;
  try {
    TSqliteStatement select = Db_->Prepare(sql);
    if (!query.Match.empty()) select.Bind(1, query.Match);
    if (query.After) select.Bind(2, *query.After);
    if (query.Before) select.Bind(3, *query.Before);
    while (select.Step()) keys.push_back(select.Text(0));
  } catch (const ESqliteError& e) {
    if (e.Code != SQLITE_ERROR) throw;
    // FTS5 rejected the expression; its own message is no text for the user.
    throw ESearchQuery::Malformed(query.Text);
  }
  return keys;
}

template <class TWork>
auto TSearchIndex::Rebuilding(TLoadedMesgs& loaded, const TWork& work) {
  for (bool retried = false;; retried = true) {
    try {
      return work(retried);
    } catch (const ESqliteError& e) {
      if (!e.Damaged() || retried)
        throw EStreamError(TStreamErrorKind::Write, IndexFile_, e.what());
      Rebuild();
      // The new file is built from the whole collection, once it is loaded.
      loaded.Drain();
    }
  }
}

void TSearchIndex::Rebuild() {
  SetAside();
  Open();
}

TIndexUpdate TSearchIndex::UpdateOrRebuild(TMesgItems& items, const TIndexProgress& progress) {
  TLoadedMesgs all;
  AddWhole(items, all);
  return Rebuilding(
      all, [&](bool retried) { return retried ? Update(items, progress) : Update(all, progress); });
}

TIndexSearch TSearchIndex::UpdateAndFind(TMesgItems& items, const TSearchQuery& query,
                                         const TIndexProgress& progress) {
  TLoadedMesgs all;
  AddWhole(items, all);
  return UpdateAndFind(items, all, query, progress);
}

TIndexSearch TSearchIndex::UpdateAndFind(TMesgItems& items, TLoadedMesgs& loaded,
                                         const TSearchQuery& query,
                                         const TIndexProgress& progress) {
  return Rebuilding(loaded, [&](bool retried) {
    TIndexSearch search;
    search.Update = retried ? Update(items, progress) : Update(loaded, progress);
    search.Keys = Find(query);
    return search;
  });
}

}  // namespace quenby
