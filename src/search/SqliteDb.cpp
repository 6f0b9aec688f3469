/*
 * Wraps SQLite so that every failure code becomes an ESqliteError holding the primary result code
 * and the connection's message. A statement is prepared on a connection, bound, stepped until Step
 * returns false, then Reset before it is bound again, and it is finalized when destroyed.
 */
#include "search/SqliteDb.h"

namespace quenby {

void CheckSqlite(sqlite3* db, int code) {
  // SQLITE_ROW and SQLITE_DONE are the normal results of sqlite3_step, so Step can pass its code
  // here unchanged.
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  // Extended result codes keep the primary code in their low 8 bits, and this masked value is what
  // Damaged compares against.
  const int primary = code & 0xff;
  // sqlite3_errmsg reports the connection's last error; with no connection, the generic text for
  // the code is used instead.
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw ESqliteError(primary, detail ? detail : sqlite3_errstr(code));
}

TSqliteStatement::TSqliteStatement(sqlite3* db, std::string_view sql) : Db_(db) {
  CheckSqlite(
      Db_, sqlite3_prepare_v2(Db_, sql.data(), static_cast<int>(sql.size()), &Statement_, nullptr));
}

TSqliteStatement::~TSqliteStatement() {
  sqlite3_finalize(Statement_);
}

void TSqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes now, so text may go away as soon as this returns;
  // the 64-bit call takes the size without narrowing it to int.
  CheckSqlite(Db_, sqlite3_bind_text64(Statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8));
}

void TSqliteStatement::BindKept(int index, std::string_view text) {
  // SQLITE_STATIC has SQLite read the caller's bytes at each step instead of keeping its own copy.
  CheckSqlite(Db_, sqlite3_bind_text64(Statement_, index, text.data(), text.size(), SQLITE_STATIC,
                                       SQLITE_UTF8));
}

void TSqliteStatement::Bind(int index, std::int64_t value) {
  CheckSqlite(Db_, sqlite3_bind_int64(Statement_, index, value));
}

void TSqliteStatement::Bind(int index, double value) {
  CheckSqlite(Db_, sqlite3_bind_double(Statement_, index, value));
}

bool TSqliteStatement::Step() {
  const int code = sqlite3_step(Statement_);
  CheckSqlite(Db_, code);
  return code == SQLITE_ROW;
}

void TSqliteStatement::Reset() {
  // An error from the last step was already raised by Step, so the code sqlite3_reset repeats is
  // not checked.
  sqlite3_reset(Statement_);
  // Every parameter becomes NULL, so one left unbound on the next run reads NULL rather than the
  // previous value.
  sqlite3_clear_bindings(Statement_);
}

std::string TSqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(Statement_, column);
  // The byte count is read after sqlite3_column_text, so it is the length of the UTF-8 text that
  // call returned; a NULL column gives an empty string.
  const int size = sqlite3_column_bytes(Statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

std::int64_t TSqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(Statement_, column);
}

double TSqliteStatement::Real(int column) const {
  return sqlite3_column_double(Statement_, column);
}

TSqliteDb::TSqliteDb(const std::string& path) {
  // No memory statistics: their mutex is taken at every allocation. Only
  // possible before SQLite starts; the first connection starts it.
  static const int kNoStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)kNoStatistics;
  // NOMUTEX leaves the connection without its own locking, so a connection must be used by one
  // thread at a time.
  const int code =
      sqlite3_open_v2(path.c_str(), &Db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // The message is copied before closing, because sqlite3_close frees it; the handle returned on
    // failure must still be closed.
    const std::string detail = Db_ ? sqlite3_errmsg(Db_) : sqlite3_errstr(code);
    sqlite3_close(Db_);
    throw ESqliteError(code & 0xff, detail);
  }
  // A busy file (another process indexing the same store) is waited for a
  // while rather than failing at once.
  sqlite3_busy_timeout(Db_, 5000);
}

TSqliteDb::~TSqliteDb() {
  sqlite3_close(Db_);
}

void TSqliteDb::Execute(std::string_view sql) {
  // sqlite3_exec needs a NUL-terminated string, which a string_view need not end with; it runs
  // each statement in the text in turn.
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(Db_, text.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) return;
  const std::string detail = message ? message : sqlite3_errstr(code);
  // The message was allocated by SQLite and is freed only after it has been copied into detail.
  sqlite3_free(message);
  throw ESqliteError(code & 0xff, detail);
}

}  // namespace quenby
