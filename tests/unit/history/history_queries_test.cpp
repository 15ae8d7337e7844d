// The window's and the command's readings of the history: days of the local
// zone, newest first, limited as asked.
#include "history/history_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/clock.h"
#include "common/local_time.h"
#include "history/history_file.h"
#include "tests/support/generated_history.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::history;
using namespace tarnell::tests;

namespace {

// A fixed time instead of the real clock, so that the generated laps and the expected figures are
// the same on each run.
constexpr double kNow = 1.8e9;
constexpr int kLaps = 200;

// The local day as text. Year, month and day stand in that order with leading zeros, so comparing
// two texts compares the dates.
std::string DayOf(double time) { return FormatLocalTime(SystemTimeOf(time), "%Y-%m-%d"); }

class HistoryQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGeneratedHistory(folder_ / "history.sqlite", kLaps, kNow, 10);
    db_ = std::move(*OpenHistoryForReading(folder_ / "history.sqlite"));
  }
  // Members are destroyed in reverse order, so the connection closes before the folder goes.
  TempFolder folder_;
  Connection db_;
};

}  // namespace

// The totals are checked against sums made here in C++ with the same local-day rule, so the test
// holds in whatever time zone it runs.
TEST_F(HistoryQueries, DayTotalsAddUpTheLapsOfEachOfTheLastDays) {
  // The reference: every lap, summed by its local day.
  const auto laps = LastLaps(db_.get(), kLaps);
  ASSERT_EQ(laps.size(), static_cast<std::size_t>(kLaps));
  std::map<std::string, DayTotal> expected;
  for (const LapRow& lap : laps) {
    // A day seen for the first time starts as a value-initialized DayTotal, to which its laps are
    // then added.
    DayTotal& day = expected[DayOf(lap.end)];
    day.laps += 1;
    day.seconds += lap.seconds;
    day.battles += lap.battles;
    day.chests += lap.chests;
    day.gold += lap.gold;
  }
  for (int days : {1, 3, 30}) {
    SCOPED_TRACE(days);
    const auto totals = DayTotals(db_.get(), kNow, days);
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(totals.front().day, DayOf(kNow));
    // The days are a span of the calendar, so the number of rows may be smaller but not larger.
    EXPECT_LE(totals.size(), static_cast<std::size_t>(days));
    for (std::size_t i = 0; i < totals.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(totals[i].day, totals[i - 1].day);
      }
      // at() throws for a day the reference does not know, which fails the test instead of
      // comparing with zeros.
      const DayTotal& want = expected.at(totals[i].day);
      EXPECT_EQ(totals[i].laps, want.laps) << totals[i].day;
      // Sums of doubles may differ in their last bits with the order of adding, hence the tolerant
      // comparison; the counts must match exactly.
      EXPECT_DOUBLE_EQ(totals[i].seconds, want.seconds);
      EXPECT_EQ(totals[i].battles, want.battles);
      EXPECT_EQ(totals[i].chests, want.chests);
      EXPECT_EQ(totals[i].gold, want.gold);
    }
  }
  // Thirty days hold the whole history.
  EXPECT_EQ(DayTotals(db_.get(), kNow, 30).size(), expected.size());
}

// The strict comparison also rules out the same lap being listed twice.
TEST_F(HistoryQueries, LastLapsAreTheNewestFirst) {
  const auto laps = LastLaps(db_.get(), 5);
  ASSERT_EQ(laps.size(), 5u);
  EXPECT_DOUBLE_EQ(laps[0].end, kNow);
  for (std::size_t i = 1; i < laps.size(); ++i) EXPECT_LT(laps[i].end, laps[i - 1].end);
  // The last generated lap (number 199) is a gold lap of 149 seconds.
  EXPECT_EQ(laps[0].gold, 7000);
  EXPECT_EQ(laps[0].seconds, 149);
}

TEST_F(HistoryQueries, LapEndsSinceAreOldestFirstFromThatTime) {
  // The fixture spreads 200 laps over ten days, so one day back holds 200 / 10 = 20, and the
  // inclusive lower bound adds one: 21.
  const double since = kNow - 86400;
  const auto ends = LapEndsSince(db_.get(), since);
  // A tenth of the laps, and the one that ended at that very time.
  EXPECT_EQ(ends.size(), static_cast<std::size_t>(kLaps / 10 + 1));
  EXPECT_TRUE(std::ranges::is_sorted(ends));
  EXPECT_GE(ends.front(), since);
}

TEST_F(HistoryQueries, LastRunsCountTheirLapsAndSayHowTheyEnded) {
  {
    // Leaving the block without RunEnded leaves the run's row as a killed program would, with
    // neither end nor ending. The fixture's connection is open meanwhile and must see the new
    // rows.
    SqliteLapRecorder killed(folder_ / "history.sqlite");
    killed.RunStarted({kNow + 10, {}, {}, "gaintKiller", "巨人"});
    killed.LapCompleted({kNow + 20, kNow + 150, "gaintKiller", "巨人", 130, 1, 0, 0, 0, 0});
  }
  const auto runs = LastRuns(db_.get(), 10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].target_name, "巨人");
  EXPECT_EQ(runs[0].laps, 1);
  EXPECT_FALSE(runs[0].end);
  EXPECT_FALSE(runs[0].ending);
  EXPECT_EQ(runs[1].target_name, "苔藓地窖");
  // The count stays at 200: the lap of the second run is not added to the first.
  EXPECT_EQ(runs[1].laps, kLaps);
  EXPECT_EQ(runs[1].end, kNow);
  EXPECT_EQ(runs[1].ending, RunEnding::Stopped);
  EXPECT_EQ(LastRuns(db_.get(), 1).size(), 1u);
}
