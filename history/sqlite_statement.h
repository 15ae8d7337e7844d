#pragma once
// A thin hold on SQLite's C interface: an owned connection, prepared
// statements and an error that carries SQLite's result code.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tarnell::history {

class HistoryError : public std::runtime_error {
 public:
  HistoryError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_BUSY, ...).
  int code() const { return code_; }

 private:
  int code_;
};

struct ConnectionCloser {
  void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Throws HistoryError with the connection's message when `result` is not SQLITE_OK.
void Check(sqlite3* db, int result);
// Runs statements that give no rows.
void Execute(sqlite3* db, const char* sql);

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  Statement& Bind(int index, double value);
  Statement& Bind(int index, int value);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, const std::string& value);
  Statement& Bind(int index, const std::optional<double>& value);
  Statement& Bind(int index, const std::optional<std::string>& value);
  // True while it gives a row; false when done.
  bool Step();

  // Columns count from 0.
  double Double(int column) const;
  int Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tarnell::history
