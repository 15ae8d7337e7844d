// The laps a run hands to its history, written to a real history file: one
// row a completed lap with the figures of its summary, and the run's row.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/lap_summary.h"
#include "engine/quests/quest_summaries.h"
#include "history/history_file.h"
#include "history/history_queries.h"
#include "history/sqlite_lap_recorder.h"
#include "tests/scenario/quests/quest_run.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::history;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Filled by Read; a file that cannot be opened leaves both lists empty, which the size assertions
// of the tests then catch.
struct Recorded {
  std::vector<LapRow> laps;  // oldest first
  std::vector<RunRow> runs;
};

// Laps are reversed into the order in which they were run, so laps[i] stands beside the i-th
// summary of the log.
Recorded Read(const std::filesystem::path& file) {
  const auto db = OpenHistoryForReading(file);
  if (!db) return {};
  auto laps = LastLaps(db->get(), 100);
  std::ranges::reverse(laps);
  return {laps, LastRuns(db->get(), 10)};
}

// Both bounds are included. The times of the log lines and of the lap rows come from the same
// virtual clock, so they can be compared directly.
int ErrorsBetween(const QuestRun& quest, double start, double end) {
  int errors = 0;
  for (const TimedLog::Line& line : quest.log.Lines())
    if (line.level == LogLevel::Error && line.time >= start && line.time <= end) ++errors;
  return errors;
}

}  // namespace

TEST(LapHistory, DungeonLapsAreRecordedWithTheirSummarysFigures) {
  TempFolder folder;
  SimOptions options = Quiet("");
  // Quiet has no chance events, so battles must be switched back on, or the battle counts below
  // would compare zero with zero.
  options.encounter_rate = 0.02;  // some eight battles a lap
  QuestRun quest("mossyCellar", options);
  // QuestRun sets the text to the quest's code; a different one here shows that code and name land
  // in their own columns.
  quest.setting->options.farmtarget_text = "苔藓地窖";
  // Must be set before Farm, which copies it into the run's environment.
  quest.history = std::make_shared<SqliteLapRecorder>(folder / "history.sqlite");
  StopWhenLogged stop(quest.setting->run.forcestoping, "已完成2次", 1);
  const double start = quest.clock->Now();
  quest.Farm();

  const Recorded recorded = Read(folder / "history.sqlite");
  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  ASSERT_EQ(recorded.laps.size(), 2u);
  int battles = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const LapRow& lap = recorded.laps[i];
    SCOPED_TRACE(summaries[i].message);
    // The row's seconds, formatted as the summary formats them, must give the very text of the
    // message.
    EXPECT_NE(summaries[i].message.find("上次用时:" + SummaryNumber(lap.seconds) + "秒."), std::string::npos);
    EXPECT_DOUBLE_EQ(lap.end, summaries[i].time);
    EXPECT_DOUBLE_EQ(lap.seconds, lap.end - lap.start);
    EXPECT_EQ(lap.target_code, "mossyCellar");
    EXPECT_EQ(lap.target_name, "苔藓地窖");
    EXPECT_EQ(lap.chests, 2);
    EXPECT_EQ(lap.gold, 0);
    EXPECT_EQ(lap.relaunches, 0);
    EXPECT_EQ(lap.errors, ErrorsBetween(quest, lap.start, lap.end));
    battles += lap.battles;
  }
  // The second lap begins where the first ended.
  EXPECT_DOUBLE_EQ(recorded.laps[1].start, recorded.laps[0].end);
  // The run began in town: every battle was in one of the two laps.
  EXPECT_GT(battles, 0);
  // Checks the laps' counts against the run's own counter, so a battle dropped or counted twice
  // where the laps meet would show.
  EXPECT_EQ(battles, quest.setting->run.countercombat);
  ASSERT_EQ(recorded.runs.size(), 1u);
  EXPECT_DOUBLE_EQ(recorded.runs[0].start, start);
  EXPECT_EQ(recorded.runs[0].ending, RunEnding::Stopped);
  EXPECT_EQ(recorded.runs[0].laps, 2);
  EXPECT_EQ(recorded.runs[0].target_code, "mossyCellar");
}

// A relaunch in the second lap is that lap's; each gold lap earns its 7000.
TEST(LapHistory, GoldLapsCarryTheirGoldAndTheRelaunchesOfTheirLap) {
  TempFolder folder;
  SimOptions options = AtScene("ruins");
  options.faults = *ParseFaultScript("nowhere screen 2 on=princess_3_open\n");
  QuestRun quest("7000G", options);
  quest.history = std::make_shared<SqliteLapRecorder>(folder / "history.sqlite");
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次\"7000G\"完成", 1);
  const SimRecord record = quest.Farm();
  // Asserted first, as the per-lap expectation below means nothing unless the scripted fault
  // really led to one relaunch.
  ASSERT_EQ(record.relaunches, 1);

  const Recorded recorded = Read(folder / "history.sqlite");
  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  ASSERT_EQ(recorded.laps.size(), 2u);
  for (int lap = 1; lap <= 2; ++lap) {
    const LapRow& row = recorded.laps[lap - 1];
    // The whole message is rebuilt from the row's seconds, so row and summary must agree on the
    // lap's length.
    EXPECT_EQ(summaries[lap - 1].message, GoldLapSummary(lap, row.seconds));
    EXPECT_EQ(row.gold, kGoldPerLap);
    EXPECT_EQ(row.target_code, "7000G");
    EXPECT_EQ(row.target_name, "7000G");
    EXPECT_EQ(row.relaunches, lap == 2 ? 1 : 0);
    EXPECT_EQ(row.errors, ErrorsBetween(quest, row.start, row.end));
  }
  ASSERT_EQ(recorded.runs.size(), 1u);
  EXPECT_EQ(recorded.runs[0].ending, RunEnding::Stopped);
}

TEST(LapHistory, AHistoryThatCannotBeWrittenCostsTheFarmOneLineAndNoLap) {
  TempFolder folder;
  std::ofstream(folder / "plain") << "x";
  QuestRun quest("7000G", AtScene("time_leap"));
  // Beneath a plain file no history can be made.
  quest.history = std::make_shared<SqliteLapRecorder>(folder / "plain" / "history.sqlite");
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次\"7000G\"完成", 1);
  quest.Farm();
  EXPECT_EQ(quest.Summaries().size(), 2u);
  const auto errors = quest.Errors();
  // One error for the whole run, not one per lap: two laps were completed, yet the failure is
  // reported a single time.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("刷图照常继续"), std::string::npos) << errors[0];
  EXPECT_EQ(quest.finished, 1);
}
