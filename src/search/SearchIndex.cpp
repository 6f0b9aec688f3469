#include "search/SearchIndex.h"

#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "model/MultiReadSync.h"
#include "model/mail/MesgItems.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/LegacyCodePage.h"
#include "search/IndexedMesg.h"
#include "search/SqliteDb.h"
#include "settings/Options.h"

namespace quenby {
namespace {

constexpr std::string_view kFormat = "quenby-search 1";

constexpr std::string_view kSchema = R"(
CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE messages(id INTEGER PRIMARY KEY, key TEXT UNIQUE NOT NULL,
                      size INTEGER NOT NULL, stamp INTEGER NOT NULL, date REAL NOT NULL);
CREATE VIRTUAL TABLE mesgtext USING fts5(subject, sender, recipients, attachments, body,
                                         tokenize = 'unicode61 remove_diacritics 2');
)";

// What decides the decoded texts: a change makes every stored text stale.
std::string Decoding() {
  return LegacyCodePage() + (AutoRusEnabled() ? " autorus" : "");
}

class TTransaction {
 public:
  explicit TTransaction(TSqliteDb& db) : Db_(db) { Db_.Execute("BEGIN"); }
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
};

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

// The writes of one update, prepared once. Texts wait in a temporary table
// and enter the full-text index together when the batch ends: a write to
// the messages table opens a statement savepoint, at which FTS5 writes out
// what it holds in memory, so texts inserted one by one between those
// writes would each become a segment of their own, to be merged again.
class TIndexWriter {
 public:
  explicit TIndexWriter(TSqliteDb& db)
      : AddRow_(db.Prepare("INSERT INTO messages(key, size, stamp, date) VALUES(?1, ?2, ?3, ?4) "
                           "RETURNING id")),
        ChangeRow_(
            db.Prepare("UPDATE messages SET size = ?2, stamp = ?3, date = ?4 WHERE id = ?1")),
        DeleteRow_(db.Prepare("DELETE FROM messages WHERE id = ?1")),
        AddText_(db.Prepare("INSERT INTO temp.staged(rowid, subject, sender, recipients, "
                            "attachments, body) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")),
        DeleteText_(db.Prepare("DELETE FROM mesgtext WHERE rowid = ?1")),
        IndexStaged_(db.Prepare("INSERT INTO mesgtext(rowid, subject, sender, recipients, "
                                "attachments, body) SELECT rowid, subject, sender, recipients, "
                                "attachments, body FROM temp.staged")),
        ClearStaged_(db.Prepare("DELETE FROM temp.staged")) {}

  // The staged texts into the index: before each commit.
  void Flush() {
    IndexStaged_.Step();
    IndexStaged_.Reset();
    ClearStaged_.Step();
    ClearStaged_.Reset();
  }

  void Remove(std::int64_t id) {
    Run(DeleteText_, id);
    Run(DeleteRow_, id);
  }

  void Write(const TEntry& entry, const TIndexedText& text) {
    const TMesgIdentity& m = entry.Identity;
    std::int64_t id = 0;
    if (entry.Stored) {
      id = entry.Stored->Id;
      Run(DeleteText_, id);
      ChangeRow_.Bind(1, id);
      BindIdentity(ChangeRow_, m);
      ChangeRow_.Step();
      ChangeRow_.Reset();
    } else {
      AddRow_.Bind(1, m.Key);
      BindIdentity(AddRow_, m);
      AddRow_.Step();
      id = AddRow_.Integer(0);
      AddRow_.Step();  // to the end of RETURNING, which ends the insert
      AddRow_.Reset();
    }
    AddText_.Bind(1, id);
    AddText_.Bind(2, text.Subject);
    AddText_.Bind(3, text.Sender);
    AddText_.Bind(4, text.Recipients);
    AddText_.Bind(5, text.Attachments);
    AddText_.Bind(6, text.Body);
    AddText_.Step();
    AddText_.Reset();
  }

 private:
  static void Run(TSqliteStatement& statement, std::int64_t id) {
    statement.Bind(1, id);
    statement.Step();
    statement.Reset();
  }
  static void BindIdentity(TSqliteStatement& statement, const TMesgIdentity& m) {
    statement.Bind(2, m.Size);
    statement.Bind(3, m.Stamp);
    statement.Bind(4, m.Date);
  }

  TSqliteStatement AddRow_, ChangeRow_, DeleteRow_, AddText_, DeleteText_, IndexStaged_,
      ClearStaged_;
};

// A write-ahead log: a crash loses at most the batch under way, and the
// next update redoes it. The larger cache keeps the index's merges in memory.
// The connection's own table in memory stages an update's texts.
std::unique_ptr<TSqliteDb> OpenDb(const std::string& file) {
  auto db = std::make_unique<TSqliteDb>(file);
  db->Execute(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536; "
      "PRAGMA temp_store = MEMORY; CREATE TEMP TABLE staged(rowid INTEGER PRIMARY KEY, "
      "subject, sender, recipients, attachments, body)");
  return db;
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
  TSqliteStatement tables = Db_->Prepare("SELECT count(*) FROM sqlite_master");
  tables.Step();
  if (tables.Integer(0) == 0) {
    Create();
    return true;
  }
  try {
    return MetaValue(*Db_, "format") == kFormat && MetaValue(*Db_, "store") == StorePath_;
  } catch (const ESqliteError& e) {
    if (e.Damaged()) throw;
    return false;  // another program's database: no table of ours
  }
}

void TSearchIndex::Create() {
  TTransaction transaction(*Db_);
  Db_->Execute(kSchema);
  SetMetaValue(*Db_, "format", kFormat);
  SetMetaValue(*Db_, "store", StorePath_);
  SetMetaValue(*Db_, "decoding", Decoding());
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
  Db_->Execute("DELETE FROM messages; DELETE FROM mesgtext");
  SetMetaValue(*Db_, "decoding", decoding);
  transaction.Commit();
}

TIndexUpdate TSearchIndex::Update(TMesgItems& items, const TIndexProgress& progress) {
  CheckDecoding();
  std::unordered_map<std::string, TStored> stored;
  {
    TSqliteStatement rows = Db_->Prepare("SELECT id, key, size, stamp FROM messages");
    while (rows.Step())
      stored.emplace(rows.Text(1), TStored{rows.Integer(0), rows.Integer(2), rows.Integer(3)});
  }
  TIndexUpdate result;
  std::vector<TEntry> entries;
  std::unordered_set<std::string> seen;
  {
    TReadLock read(items.Lock());
    for (std::int32_t i = 0; i < items.Count(); ++i) {
      TItemRef<TMesgItem> item(static_cast<TMesgItem*>(items.AcquireItem(i)));
      if (!item) continue;
      TMesgIdentity identity = MesgIdentity(*item.get());
      if (!seen.insert(identity.Key).second) continue;
      const auto old = stored.find(identity.Key);
      const TStored* match = old == stored.end() ? nullptr : &old->second;
      if (match && match->Size == identity.Size && match->Stamp == identity.Stamp) {
        ++result.Kept;
        continue;
      }
      std::string subject(item->Subject());
      entries.push_back({std::move(item), std::move(identity), std::move(subject), match});
    }
  }
  TIndexWriter writer(*Db_);
  {
    TTransaction transaction(*Db_);
    for (const auto& [key, row] : stored)
      if (!seen.count(key)) {
        writer.Remove(row.Id);
        ++result.Removed;
      }
    transaction.Commit();
  }
  const auto total = static_cast<std::int32_t>(entries.size());
  TMimeMessage message;
  std::int32_t done = 0;
  while (done < total && !result.Stopped) {
    TTransaction transaction(*Db_);
    for (const std::int32_t end = std::min(total, done + std::max(1, progress.BatchSize));
         done < end; ++done) {
      if (progress.Stopped && progress.Stopped()) {
        result.Stopped = true;
        break;
      }
      const TEntry& entry = entries[static_cast<std::size_t>(done)];
      try {
        entry.Item->LoadMessage(message, false);
      } catch (const EStreamError&) {
        continue;  // unreadable now (a file gone meanwhile): tried again next time
      }
      writer.Write(entry, IndexedText(entry.Subject, message));
      ++(entry.Stored ? result.Changed : result.Added);
    }
    writer.Flush();
    transaction.Commit();
    if (progress.OnProgress) progress.OnProgress(done, total);
  }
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

std::vector<std::string> TSearchIndex::UpdateAndFind(TMesgItems& items, const TSearchQuery& query,
                                                     const TIndexProgress& progress) {
  for (bool retried = false;; retried = true) {
    try {
      Update(items, progress);
      return Find(query);
    } catch (const ESqliteError& e) {
      if (!e.Damaged() || retried)
        throw EStreamError(TStreamErrorKind::Write, IndexFile_, e.what());
      SetAside();
      Open();
    }
  }
}

}  // namespace quenby
