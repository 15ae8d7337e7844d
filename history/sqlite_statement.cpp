/*
 * Wraps SQLite calls so that failures become HistoryError and handles are released by destructors.
 * A Statement is prepared on construction, bound, then stepped; its columns are read after a Step
 * that returned true. It borrows the connection, which must stay open while the statement is used.
 */
#include "history/sqlite_statement.h"

#include <sqlite3.h>

namespace tarnell::history {

// The v2 form tolerates statements not yet finalized and puts off the real close until they are.
void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void Check(sqlite3* db, int result) {
  if (result == SQLITE_OK) return;
  // The low byte is the primary code: 517, a busy snapshot, becomes 5, SQLITE_BUSY, so callers can
  // compare with the plain constants. Without a connection only the general text is available.
  throw HistoryError(result & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
}

void Execute(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  // If this throws the destructor does not run, but SQLite leaves the handle null on failure, so
  // nothing leaks.
  Check(db_, sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, double value) {
  Check(db_, sqlite3_bind_double(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, int value) {
  Check(db_, sqlite3_bind_int(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(db_, sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
  Check(db_,
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::Bind(int index, const std::optional<double>& value) {
  if (value) return Bind(index, *value);
  Check(db_, sqlite3_bind_null(statement_, index));
  return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& value) {
  if (value) return Bind(index, *value);
  Check(db_, sqlite3_bind_null(statement_, index));
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  Check(db_, result);
  return false;
}

double Statement::Double(int column) const { return sqlite3_column_double(statement_, column); }

int Statement::Int(int column) const { return sqlite3_column_int(statement_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The length is asked for after the text, so it counts UTF-8 bytes. NULL becomes an empty
  // string; use IsNull to tell them apart.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

}  // namespace tarnell::history
