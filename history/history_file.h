#pragma once
// The history file: history.sqlite in the user files folder, in WAL mode so
// that a killed process loses at most the transaction it was writing.
#include <filesystem>
#include <optional>
#include <string>

#include "history/sqlite_statement.h"

namespace tarnell::history {

inline constexpr char kHistoryFile[] = "history.sqlite";

// history.sqlite in the user files folder.
std::filesystem::path HistoryFilePath();

struct OpenedHistory {
  Connection db;
  // Where a damaged or unopenable file went, and why it was set aside.
  std::optional<std::filesystem::path> moved_aside;
  std::string damage;
};

// Opens the file for writing, creating it and its tables when missing. A file
// that cannot be opened, fails SQLite's check or holds other tables is moved
// aside (with its write-ahead log) to the first free `file`.bad, .bad.1, ...,
// and a new one is begun. A file locked by another program is left alone.
// Throws HistoryError when no usable file can be had.
OpenedHistory OpenHistoryForWriting(const std::filesystem::path& file);

// Opens an existing file read-only; absent when there is none. Throws
// HistoryError when it cannot be read as a history.
std::optional<Connection> OpenHistoryForReading(const std::filesystem::path& file);

// The first of `file`.bad, `file`.bad.1, `file`.bad.2, ... that does not exist.
std::filesystem::path FreeAsideName(const std::filesystem::path& file);

}  // namespace tarnell::history
