// The history file: made when missing, in WAL mode; a damaged, foreign or
// unopenable file moved aside without overwriting an earlier copy; a locked
// one left alone.
#include "history/history_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "common/utf8_path.h"
#include "history/history_queries.h"
#include "tests/support/generated_history.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::history;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the comparisons of whole files rely on.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Opens the file with bare SQLite, past the history's own checks, as another program would. The
// returned Connection owns the handle and closes it.
Connection Plain(const fs::path& file) {
  sqlite3* raw = nullptr;
  sqlite3_open(PathUtf8(file).c_str(), &raw);
  return Connection(raw);
}

std::string JournalMode(sqlite3* db) {
  Statement mode(db, "PRAGMA journal_mode");
  return mode.Step() ? mode.Text(0) : "";
}

// A history of some laps whose b-tree pages are then overwritten in the middle.
void WriteDamagedHistory(const fs::path& file) {
  WriteGeneratedHistory(file, 300, 1.8e9, 3);
  { OpenHistoryForWriting(file).db.reset(); }  // checkpoints the log into the file
  std::string bytes = Read(file);
  // The loop below writes up to byte 20479, so the file must be longer than that. A failed ASSERT
  // leaves this helper only, not the test that called it.
  ASSERT_GT(bytes.size(), 6u * 4096);
  // The first 4096 bytes stay, and with them SQLite's file header, so the file still passes for a
  // database and the damage shows only when its pages are read.
  for (std::size_t i = 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  // A log left beside the file could bring back good pages over the damaged ones. Removing a file
  // that does not exist is no error here.
  fs::remove(fs::path(file.native() + "-wal"));
  fs::remove(fs::path(file.native() + "-shm"));
  Write(file, bytes);
}

}  // namespace

// The empty result of LastLaps also shows that the new file has the tables its query reads.
TEST(HistoryFile, AMissingFileIsMadeWithItsTablesInWalMode) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  OpenedHistory opened = OpenHistoryForWriting(file);
  EXPECT_FALSE(opened.moved_aside);
  EXPECT_EQ(JournalMode(opened.db.get()), "wal");
  EXPECT_TRUE(LastLaps(opened.db.get(), 10).empty());
  opened.db.reset();
  // The mode is kept in the file: another program opening it reads it in WAL mode too.
  EXPECT_EQ(JournalMode(Plain(file).get()), "wal");
  EXPECT_FALSE(fs::exists(folder / "history.sqlite.bad"));
}

// The cases fail at different depths: no SQLite header, a good header over bad pages, a sound
// database with the wrong tables, and a path that is no file at all. All must end the same way,
// with the old content under the new name and a working, empty history.
TEST(HistoryFile, AnUnusableFileIsMovedAsideWholeAndANewOneBegins) {
  const struct {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {
      {"not a database", [](const fs::path& f) { Write(f, std::string(5000, 'x')); }},
      {"damaged pages", [](const fs::path& f) { WriteDamagedHistory(f); }},
      {"another program's tables",
       [](const fs::path& f) {
         // The temporary Connection lives until the end of this statement, so the file is closed
         // before the history opens it.
         Execute(Plain(f).get(), "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('x')");
       }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder / "history.sqlite";
    c.make(file);
    // A folder has no bytes to compare, so its content is checked through the subfolder made in
    // it. Both this and the bytes must be taken before the opening, which moves the original away.
    const bool is_folder = fs::is_directory(file);
    const std::string before = is_folder ? "" : Read(file);

    OpenedHistory opened = OpenHistoryForWriting(file);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(opened.moved_aside);
    EXPECT_EQ(*opened.moved_aside, folder / "history.sqlite.bad");
    EXPECT_FALSE(opened.damage.empty());
    if (is_folder)
      EXPECT_TRUE(fs::is_directory(folder / "history.sqlite.bad" / "inside"));
    else
      EXPECT_TRUE(Read(folder / "history.sqlite.bad") == before) << "the copy set aside differs";
    EXPECT_EQ(JournalMode(opened.db.get()), "wal");
    EXPECT_TRUE(LastLaps(opened.db.get(), 10).empty());
  }
}

// The first free name is taken: with .bad and .bad.1 present it is .bad.2. Asking for the name
// does not use it up, as the opening that follows gets the same one.
TEST(HistoryFile, EarlierCopiesAreNeverOverwritten) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  Write(folder / "history.sqlite.bad", "first");
  Write(folder / "history.sqlite.bad.1", "second");
  Write(file, std::string(5000, 'x'));
  EXPECT_EQ(FreeAsideName(file), folder / "history.sqlite.bad.2");
  EXPECT_EQ(*OpenHistoryForWriting(file).moved_aside, folder / "history.sqlite.bad.2");
  EXPECT_EQ(Read(folder / "history.sqlite.bad"), "first");
  EXPECT_EQ(Read(folder / "history.sqlite.bad.1"), "second");
  EXPECT_TRUE(Read(folder / "history.sqlite.bad.2") == std::string(5000, 'x'));
}

// The write-ahead log of a set-aside file would be replayed into the new one;
// beside its file it keeps the copy whole.
TEST(HistoryFile, TheWriteAheadLogGoesAsideWithItsFile) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  {
    // Another program's file, whose last rows are still in its log.
    const Connection other = Plain(file);
    // The last connection to close normally copies the log into the database and deletes it. This
    // switch prevents that, so the log outlives the block and still holds the row.
    sqlite3_db_config(other.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Execute(other.get(),
            "PRAGMA journal_mode=WAL; CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('kept')");
  }
  // Without a log on disk the rest of the test would prove nothing.
  ASSERT_TRUE(fs::exists(folder / "history.sqlite-wal"));
  OpenedHistory opened = OpenHistoryForWriting(file);
  ASSERT_TRUE(opened.moved_aside);
  EXPECT_TRUE(LastRuns(opened.db.get(), 10).empty());
  // Preparing the statement throws because the new database has no such table; a replayed log
  // would have brought it in.
  EXPECT_THROW(Statement(opened.db.get(), "SELECT * FROM notes"), HistoryError);
  opened.db.reset();
  // SQLite derives the log's name from the database's, so the row is found only if the log was
  // renamed to match history.sqlite.bad.
  const Connection aside = Plain(folder / "history.sqlite.bad");
  Statement kept(aside.get(), "SELECT text FROM notes");
  ASSERT_TRUE(kept.Step());
  EXPECT_EQ(kept.Text(0), "kept");
}

TEST(HistoryFile, AFileLockedByAnotherProgramIsLeftAlone) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  WriteGeneratedHistory(file, 3, 1.8e9, 1);
  Connection other = Plain(file);
  // In WAL mode BEGIN EXCLUSIVE alone still lets readers in; the exclusive locking mode keeps them
  // out as well.
  Execute(other.get(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
  try {
    OpenHistoryForWriting(file);
    ADD_FAILURE() << "opened a file another connection holds exclusively";
  } catch (const HistoryError& error) {
    // The code tells a lock, which passes, from damage. Only damage may move the file.
    EXPECT_EQ(error.code(), SQLITE_BUSY) << error.what();
  }
  EXPECT_FALSE(fs::exists(folder / "history.sqlite.bad"));
  Execute(other.get(), "COMMIT");
  // In exclusive locking mode the COMMIT does not give up the file lock; closing the connection
  // does.
  other.reset();
  EXPECT_EQ(LastLaps(OpenHistoryForWriting(file).db.get(), 10).size(), 3u);
}

// No history yet is an empty optional, while a file that holds something else throws. SQLite takes
// a file of zero bytes for an empty database, so that case counts as no history and not as a
// foreign file.
TEST(HistoryFile, ReadingFindsNoneInAMissingOrEmptyFileAndRefusesAForeignOne) {
  TempFolder folder;
  EXPECT_FALSE(OpenHistoryForReading(folder / "missing.sqlite"));
  Write(folder / "empty.sqlite", "");
  EXPECT_FALSE(OpenHistoryForReading(folder / "empty.sqlite"));
  Write(folder / "garbage.sqlite", std::string(5000, 'x'));
  EXPECT_THROW(OpenHistoryForReading(folder / "garbage.sqlite"), HistoryError);
  Execute(Plain(folder / "foreign.sqlite").get(), "CREATE TABLE notes(text TEXT)");
  EXPECT_THROW(OpenHistoryForReading(folder / "foreign.sqlite"), HistoryError);
  WriteGeneratedHistory(folder / "history.sqlite", 4, 1.8e9, 1);
  const auto db = OpenHistoryForReading(folder / "history.sqlite");
  ASSERT_TRUE(db);
  EXPECT_EQ(LastLaps(db->get(), 10).size(), 4u);
  // Reading leaves what it found where it was.
  EXPECT_TRUE(fs::exists(folder / "garbage.sqlite"));
}
