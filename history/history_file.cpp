#include "history/history_file.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "common/user_files_folder.h"
#include "common/utf8_path.h"

namespace tarnell::history {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
// A lap's write waits this long for a reader (the panel's window) at most.
constexpr int kBusyMilliseconds = 250;

constexpr char kSchema[] = R"(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  start REAL NOT NULL,
  end REAL,
  ending TEXT,
  target_code TEXT NOT NULL,
  target_name TEXT NOT NULL);
CREATE TABLE laps(
  id INTEGER PRIMARY KEY,
  run_id INTEGER REFERENCES runs(id),
  start REAL NOT NULL,
  end REAL NOT NULL,
  target_code TEXT NOT NULL,
  target_name TEXT NOT NULL,
  seconds REAL NOT NULL,
  battles INTEGER NOT NULL,
  chests INTEGER NOT NULL,
  gold INTEGER NOT NULL,
  relaunches INTEGER NOT NULL,
  errors INTEGER NOT NULL);
CREATE INDEX laps_by_end ON laps(end);
CREATE INDEX laps_by_run ON laps(run_id);
PRAGMA user_version = 1;
)";

int IntOf(sqlite3* db, const char* sql) {
  Statement query(db, sql);
  return query.Step() ? query.Int(0) : 0;
}

// A damaged file fails here or in the check, not only at the next write.
void CheckIntegrity(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check");
  if (!check.Step() || check.Text(0) != "ok")
    throw HistoryError(SQLITE_CORRUPT, "数据库检查未通过: " + check.Text(0));
}

void UseWal(sqlite3* db) {
  Statement wal(db, "PRAGMA journal_mode=WAL");
  if (!wal.Step() || wal.Text(0) != "wal")
    throw HistoryError(SQLITE_CANTOPEN, "无法切换到WAL模式: " + wal.Text(0));
}

// True for a file without tables; throws for one that holds another program's.
bool IsEmptyOrOurs(sqlite3* db) {
  const int version = IntOf(db, "PRAGMA user_version");
  if (version == kSchemaVersion) return false;
  if (version == 0 && IntOf(db, "SELECT count(*) FROM sqlite_schema") == 0) return true;
  throw HistoryError(SQLITE_NOTADB, fmt::format("不是本程序的历史记录 (版本{})", version));
}

void MakeSchema(sqlite3* db) {
  Execute(db, "BEGIN IMMEDIATE");
  Execute(db, kSchema);
  Execute(db, "COMMIT");
}

Connection OpenConnection(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int result = sqlite3_open_v2(PathUtf8(file).c_str(), &raw, flags, nullptr);
  Connection db(raw);
  Check(db.get(), result);
  sqlite3_busy_timeout(db.get(), kBusyMilliseconds);
  return db;
}

Connection OpenChecked(const fs::path& file) {
  Connection db = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  CheckIntegrity(db.get());
  // Checked before anything is written, so that a file of another program is set aside as it was.
  const bool empty = IsEmptyOrOurs(db.get());
  UseWal(db.get());
  // In WAL mode NORMAL loses nothing committed when the process dies; only a
  // power cut may take the last laps.
  Execute(db.get(), "PRAGMA synchronous=NORMAL");
  if (empty) MakeSchema(db.get());
  return db;
}

bool IsLocked(const HistoryError& error) {
  return error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
  return fs::path(file.native() + fs::path(suffix).native());
}

// The file with its write-ahead log, which belongs to it and would otherwise
// be replayed into the new file; the shared-memory index is rebuilt from it.
void MoveAside(const fs::path& file, const fs::path& aside) {
  std::error_code failed;
  fs::rename(file, aside, failed);
  if (failed)
    throw HistoryError(SQLITE_CANTOPEN, fmt::format("无法把{}移到{}: {}", UserFileName(file),
                                                    UserFileName(aside), failed.message()));
  std::error_code ignored;
  if (fs::exists(WithSuffix(file, "-wal"), ignored))
    fs::rename(WithSuffix(file, "-wal"), WithSuffix(aside, "-wal"), ignored);
  fs::remove(WithSuffix(file, "-shm"), ignored);
}

}  // namespace

fs::path HistoryFilePath() { return UserFilePath(kHistoryFile); }

fs::path FreeAsideName(const fs::path& file) {
  const fs::path first = WithSuffix(file, ".bad");
  std::error_code ignored;
  fs::path name = first;
  for (int n = 1; fs::exists(name, ignored) || fs::is_symlink(name, ignored); ++n)
    name = WithSuffix(first, ("." + std::to_string(n)).c_str());
  return name;
}

OpenedHistory OpenHistoryForWriting(const fs::path& file) {
  try {
    return {OpenChecked(file), std::nullopt, {}};
  } catch (const HistoryError& error) {
    std::error_code ignored;
    if (IsLocked(error) || !fs::exists(file, ignored)) throw;
    const fs::path aside = FreeAsideName(file);
    MoveAside(file, aside);
    return {OpenChecked(file), aside, error.what()};
  }
}

std::optional<Connection> OpenHistoryForReading(const fs::path& file) {
  std::error_code ignored;
  if (!fs::exists(file, ignored)) return std::nullopt;
  Connection db = OpenConnection(file, SQLITE_OPEN_READONLY);
  if (IsEmptyOrOurs(db.get())) return std::nullopt;
  return db;
}

}  // namespace tarnell::history
