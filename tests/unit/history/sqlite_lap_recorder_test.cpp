// The production recorder: rows as the run handed them, a damaged file moved
// aside once with one log line, and a history that cannot be written costing
// the run one log line and nothing else.
#include "history/sqlite_lap_recorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "common/user_files_folder.h"
#include "common/utf8_path.h"
#include "history/history_file.h"
#include "history/history_queries.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"

using namespace tarnell::common;
using namespace tarnell::history;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {

// The fractions are quarters and halves, which a double holds exactly, so the rows read back can
// be compared with plain equality.
const LapRow kLap{1000, 1130.25, "mossyCellar", "苔藓地窖", 130.25, 3, 2, 0, 1, 2};
// Carries the gold that the other lap lacks and leaves its battles and chests at zero; its later
// end puts it first in a listing by newest.
const LapRow kGoldLap{1200, 1400.5, "7000G", "7000G", 200.5, 0, 0, 7000, 0, 0};

// EXPECT and not ASSERT, so one run of the test reports each field that differs.
void ExpectSameLap(const LapRow& got, const LapRow& want) {
  EXPECT_EQ(got.start, want.start);
  EXPECT_EQ(got.end, want.end);
  EXPECT_EQ(got.target_code, want.target_code);
  EXPECT_EQ(got.target_name, want.target_name);
  EXPECT_EQ(got.seconds, want.seconds);
  EXPECT_EQ(got.battles, want.battles);
  EXPECT_EQ(got.chests, want.chests);
  EXPECT_EQ(got.gold, want.gold);
  EXPECT_EQ(got.relaunches, want.relaunches);
  EXPECT_EQ(got.errors, want.errors);
}

// Counts messages, not occurrences: a message that holds the text twice counts once.
int Count(const std::vector<std::string>& messages, const std::string& part) {
  return static_cast<int>(std::ranges::count_if(
      messages, [&](const std::string& m) { return m.find(part) != std::string::npos; }));
}

}  // namespace

TEST(SqliteLapRecorder, WritesTheRunAndEachLapAsHanded) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  SqliteLapRecorder recorder(file);
  // The two empty fields are the end and the ending, unknown while the run goes on.
  recorder.RunStarted({990, {}, {}, "mossyCellar", "苔藓地窖"});
  recorder.LapCompleted(kLap);
  recorder.LapCompleted(kGoldLap);
  // Each lap is in the file as soon as it is handed over, before the run ends.
  {
    // A second connection sees committed rows only, so finding both laps here proves that the
    // recorder does not hold them back until the run ends.
    const auto db = OpenHistoryForReading(file);
    ASSERT_TRUE(db);
    const auto runs = LastRuns(db->get(), 5);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].end);
    EXPECT_FALSE(runs[0].ending);
    EXPECT_EQ(runs[0].laps, 2);
  }
  // Completes the row that RunStarted made: the checks below still find one run, now with an end
  // and an ending.
  recorder.RunEnded(1500, RunEnding::HandedOver);

  const auto db = OpenHistoryForReading(file);
  const auto laps = LastLaps(db->get(), 5);
  ASSERT_EQ(laps.size(), 2u);
  ExpectSameLap(laps[0], kGoldLap);
  ExpectSameLap(laps[1], kLap);
  const auto runs = LastRuns(db->get(), 5);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 990);
  EXPECT_EQ(runs[0].end, 1500);
  EXPECT_EQ(runs[0].ending, RunEnding::HandedOver);
  EXPECT_EQ(runs[0].target_code, "mossyCellar");
  EXPECT_EQ(runs[0].target_name, "苔藓地窖");
}

TEST(SqliteLapRecorder, ADamagedFileIsMovedAsideOnceAndTheLapsGoToANewOne) {
  TempFolder folder;
  const UserFilesIn user(folder.path());
  const fs::path file = folder / "history.sqlite";
  // The stream is a temporary, so the bytes are flushed and the file closed before the recorder
  // looks at it.
  std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
  // Stands before the recorder, so that a line logged as early as its construction would be caught
  // too.
  const LogCapture log;
  SqliteLapRecorder recorder(file);
  recorder.RunStarted({990, {}, {}, "mossyCellar", "苔藓地窖"});
  recorder.LapCompleted(kLap);
  recorder.RunEnded(1500, RunEnding::Stopped);

  const auto messages = log.Messages();
  // Three calls reached the recorder, but the move is reported once.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("历史记录history.sqlite已损坏或无法打开 ("));
  EXPECT_NE(messages[0].find("已移到history.sqlite.bad, 从现在起记入新的history.sqlite."), std::string::npos)
      << messages[0];
  // Info and not Error, since recording goes on in the new file.
  EXPECT_EQ(log.Records()[0].level, LogLevel::Info);
  EXPECT_TRUE(fs::exists(folder / "history.sqlite.bad"));
  const auto db = OpenHistoryForReading(file);
  ASSERT_TRUE(db);
  EXPECT_EQ(LastLaps(db->get(), 5).size(), 1u);
}

TEST(SqliteLapRecorder, AHistoryThatCannotBeWrittenIsSaidOnceAndCostsNothingElse) {
  TempFolder folder;
  // Beneath a plain file no folder, and so no history, can be made.
  std::ofstream(folder / "plain") << "x";
  const fs::path file = folder / "plain" / "history.sqlite";
  const LogCapture log;
  SqliteLapRecorder recorder(file);
  recorder.RunStarted({990, {}, {}, "mossyCellar", "苔藓地窖"});
  // With the start and the end these make five calls that cannot be written. None may throw into
  // the run, and together they may log one line.
  for (int lap = 0; lap < 3; ++lap) recorder.LapCompleted(kLap);
  recorder.RunEnded(1500, RunEnding::Stopped);
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Here the level is Error, as nothing of this run is kept.
  EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
  EXPECT_NE(messages[0].find("无法写入"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("刷图照常继续"), std::string::npos) << messages[0];
}

// Another program writing the file makes one lap wait a moment and then go
// unrecorded; the laps after it are written again.
TEST(SqliteLapRecorder, ALockedFileDropsTheLapsOfTheLockAndTakesTheNextOnes) {
  TempFolder folder;
  const fs::path file = folder / "history.sqlite";
  SqliteLapRecorder recorder(file);
  // The run's row is written before the lock is taken, so the laps that follow have a run to
  // belong to.
  recorder.RunStarted({990, {}, {}, "mossyCellar", "苔藓地窖"});
  const LogCapture log;
  {
    sqlite3* raw = nullptr;
    sqlite3_open(PathUtf8(file).c_str(), &raw);
    const Connection other(raw);
    // Takes SQLite's single write lock at once, without having to change anything. Until the
    // COMMIT the recorder's own writes are refused as busy.
    Execute(other.get(), "BEGIN IMMEDIATE");
    recorder.LapCompleted(kLap);
    // The second lap meets the same lock and must not bring a second log line.
    recorder.LapCompleted(kLap);
    Execute(other.get(), "COMMIT");
  }
  recorder.LapCompleted(kGoldLap);
  EXPECT_EQ(Count(log.Messages(), "无法写入"), 1);
  const auto db = OpenHistoryForReading(file);
  const auto laps = LastLaps(db->get(), 5);
  // The refused laps are lost, not kept for later: after the lock only the gold lap is in the
  // file.
  ASSERT_EQ(laps.size(), 1u);
  ExpectSameLap(laps[0], kGoldLap);
}
