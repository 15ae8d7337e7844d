// Which stop condition a run has reached, and when a clock time comes.
#include <gtest/gtest.h>

#include "engine/stop_conditions.h"

namespace tarnell::engine {
namespace {

// Minutes since midnight, so "06:30" gives 6 * 60 + 30 = 390 and the largest value is 23 * 60 + 59
// = 1439. The hour may have one digit but the minutes need two, and a leading space is refused.
TEST(TimeOfDay, ReadsHoursAndMinutesOnly) {
  const struct {
    const char* text;
    std::optional<int> minutes;
  } cases[] = {{"06:30", 390},          {"6:30", 390},          {"0:00", 0},           {"23:59", 1439},
               {"24:00", std::nullopt}, {"7", std::nullopt},    {"7:5", std::nullopt}, {"", std::nullopt},
               {" 7:05", std::nullopt}, {"07:60", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.minutes) << c.text;
}

// The start lies on one clock and its time of day is given apart, in seconds, while the target is
// in minutes. From 23:30, the target 15 is 00:15: 30 minutes to midnight and 15 after it make 45.
TEST(TimeOfDay, ATimeEarlierInTheDayIsTheNextDays) {
  const double start = 1000;
  const int half_past_eleven = 23 * 3600 + 30 * 60;
  EXPECT_EQ(NextTimeOfDay(start, half_past_eleven, 23 * 60 + 45), start + 15 * 60);
  EXPECT_EQ(NextTimeOfDay(start, half_past_eleven, 15), start + 45 * 60);
  // The very minute of the start is a day away, not at once.
  EXPECT_EQ(NextTimeOfDay(start, half_past_eleven, 23 * 60 + 30), start + 86400);
}

// Each block sets the option before it back to 0, so a single condition is in force at a time.
TEST(ReachedStopCondition, TheFirstConditionReachedIsNamed) {
  common::FarmConfig s;
  s.run.runstart = 50000;
  const int start_of_day = 8 * 3600;  // 08:00 at the start
  EXPECT_EQ(ReachedStopCondition(s, 1e9, start_of_day), std::nullopt) << "nothing set: never";

  s.options.stopafterlaps = 3;
  s.run.lapsdone = 2;
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 60, start_of_day), std::nullopt);
  s.run.lapsdone = 3;
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 60, start_of_day), "已完成设定的3次, 停止运行.");

  s.options.stopafterlaps = 0;
  s.options.stopafterhours = 2;
  // Two hours are 7200 seconds: one second short says nothing, the exact second stops.
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 7199, start_of_day), std::nullopt);
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 7200, start_of_day), "已运行设定的2小时, 停止运行.");

  s.options.stopafterhours = 0;
  s.options.stopattime = "09:00";
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 3599, start_of_day), std::nullopt);
  EXPECT_EQ(ReachedStopCondition(s, s.run.runstart + 3600, start_of_day),
            "已到设定的停止时间09:00, 停止运行.");
  s.options.stopattime = "九点";
  EXPECT_EQ(ReachedStopCondition(s, 1e9, start_of_day), std::nullopt) << "an unreadable time is never";
}

// Seconds are cut off, not rounded: 3:25:59 still reads as 25 minutes.
TEST(RunTotals, LapsTimeBattlesAndChests) {
  common::FarmConfig s;
  s.run.runstart = 0;
  s.run.lapsdone = 20;
  s.run.countercombat = 113;
  s.run.counterchest = 40;
  EXPECT_EQ(RunTotals(s.run, 3 * 3600 + 25 * 60 + 59), "共完成20次, 运行3小时25分钟, 战斗113次, 宝箱40个.");
}

}  // namespace
}  // namespace tarnell::engine
