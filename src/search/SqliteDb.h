#pragma once
// A thin owner of an SQLite connection and its statements: the one module
// that calls SQLite. Every failure code becomes ESqliteError, which keeps
// the result code so that callers can tell a damaged file from a bad query.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenby {

class ESqliteError : public std::runtime_error {
 public:
  ESqliteError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;  // the primary result code (SQLITE_CORRUPT, SQLITE_ERROR, ...)
  // The file is damaged or is no database of ours to read.
  bool Damaged() const { return Code == SQLITE_CORRUPT || Code == SQLITE_NOTADB; }
};

class TSqliteStatement {
 public:
  TSqliteStatement(sqlite3* db, std::string_view sql);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  // Parameters are numbered from 1.
  void Bind(int index, std::string_view text);
  // Without a copy: text must stay until the next Reset.
  void BindKept(int index, std::string_view text);
  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  // True while a row is there to read; false when done.
  bool Step();
  void Reset();  // for the next Step with new bindings

  std::string Text(int column) const;
  std::int64_t Integer(int column) const;
  double Real(int column) const;

 private:
  sqlite3* Db_;
  sqlite3_stmt* Statement_ = nullptr;
};

class TSqliteDb {
 public:
  // Opens or creates the file; raises ESqliteError.
  explicit TSqliteDb(const std::string& path);
  ~TSqliteDb();
  TSqliteDb(const TSqliteDb&) = delete;
  TSqliteDb& operator=(const TSqliteDb&) = delete;

  void Execute(std::string_view sql);
  TSqliteStatement Prepare(std::string_view sql) { return TSqliteStatement(Db_, sql); }

 private:
  sqlite3* Db_ = nullptr;
};

// Raises ESqliteError for a code other than SQLITE_OK, SQLITE_ROW, SQLITE_DONE.
void CheckSqlite(sqlite3* db, int code);

}  // namespace quenby
