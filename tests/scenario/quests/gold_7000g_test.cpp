// "7000G" laps on the simulated game: the princess's gold, lap after lap.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/quests/quest_summaries.h"
#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Kept apart because lap times are measured from this line. It must stay above kSteps, which
// copies it during initialisation in order of definition.
const std::string kFirstStep = "第一步: 开始诅咒之旅...";
const std::vector<std::string> kSteps = {kFirstStep, "第二步: 返回要塞...", "第三步: 前往王城...",
                                         "第四步: 给我!(伸手)"};

// Keeps the step lines in logged order, repeats included, so a step that is skipped, repeated or
// out of place shows in the comparison.
std::vector<std::string> StepLines(const TimedLog& log) {
  std::vector<std::string> steps;
  for (const std::string& m : log.Messages())
    if (std::ranges::count(kSteps, m)) steps.push_back(m);
  return steps;
}

TEST(Gold7000G, TwoLapsFromTheTimeLeapScreenEachEndWithItsSummary) {
  QuestRun quest("7000G", AtScene("time_leap"));
  // The stop is set as the second lap's summary is logged, so two laps are complete and no third
  // is counted.
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次\"7000G\"完成", 1);
  const SimRecord record = quest.Farm();

  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  // A lap is timed from its first step line to its summary.
  double lap_start = *quest.log.TimeOf(kFirstStep);
  for (int lap = 1; lap <= 2; ++lap) {
    EXPECT_EQ(summaries[lap - 1].message, GoldLapSummary(lap, summaries[lap - 1].time - lap_start));
    // The second lap's start is looked up from the first summary onwards; without that bound the
    // lookup would find the first lap's line again.
    if (lap == 1) lap_start = *quest.log.TimeOf(kFirstStep, summaries[0].time);
  }
  std::vector<std::string> two_laps = kSteps;
  two_laps.insert(two_laps.end(), kSteps.begin(), kSteps.end());
  EXPECT_EQ(StepLines(quest.log), two_laps);
  // Two laps of 7000 each.
  EXPECT_EQ(record.gold, 14000);
  EXPECT_EQ(record.relaunches, 0);
  // Names written in other letter cases than their files ("returntotown") still find them.
  EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
  EXPECT_EQ(quest.setting->run.counterdung, 2);
  EXPECT_EQ(quest.log.Count("即将停止脚本..."), 1);
  EXPECT_EQ(quest.finished, 1);
}

TEST(Gold7000G, ARestartDuringTheThirdStageOfThePrincessRepeatsThatStageOnly) {
  SimOptions options = AtScene("ruins");
  // In the second lap the third stage leads to a screen that never changes until the game is relaunched.
  options.faults = *ParseFaultScript("nowhere screen 2 on=princess_3_open\n");
  QuestRun quest("7000G", options);
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次\"7000G\"完成", 1);
  const SimRecord record = quest.Farm();

  ASSERT_EQ(quest.Summaries().size(), 2u);
  EXPECT_EQ(record.relaunches, 1);
  // Still two full payments: the repeated stage neither loses the second lap's gold nor pays it
  // twice.
  EXPECT_EQ(record.gold, 14000);
  EXPECT_EQ(quest.log.Count("任务进度重置中..."), 1);
  // After the relaunch the taps of the third stage come again; those of the earlier stages do not.
  const std::vector<std::string> after = quest.CommandsFrom(record, "am force-stop");
  // A list as long as the whole record would mean nothing was cut off, and the counts below would
  // then cover the time before the relaunch too.
  ASSERT_NE(after.size(), record.commands.size());
  // The first tap belongs to the third stage and must come again; the next two belong to earlier
  // stages and must not.
  EXPECT_GT(std::ranges::count(after, "input tap 680 1200"), 0);
  EXPECT_EQ(std::ranges::count(after, "input tap 450 1111"), 0);
  EXPECT_EQ(std::ranges::count(after, "input tap 200 1180"), 0);
  const auto relaunch = std::ranges::find(record.screens, "title");
  // Needed before the searches below: started from the end, they would find no earlier screen and
  // pass without checking anything.
  ASSERT_NE(relaunch, record.screens.end());
  for (const char* earlier :
       {"royal_city", "guild_hall", "princess_hall", "old_district_talk", "capital_1", "capital_2"})
    EXPECT_EQ(std::find(relaunch, record.screens.end(), earlier), record.screens.end()) << earlier;
  EXPECT_NE(std::find(relaunch, record.screens.end(), "capital_3"), record.screens.end());
}

// The stop comes with the third step's line, yet the fourth step's line is still logged: the lap
// is not cut short. It earns no gold and writes no summary, while the stop line and the finishing
// callback each come once.
TEST(Gold7000G, AStopMidLapLetsTheLapRunOutWithoutItsSummary) {
  QuestRun quest("7000G", AtScene("time_leap"));
  StopWhenLogged stop(quest.setting->run.forcestoping, "第三步: 前往王城...", 1);
  const SimRecord record = quest.Farm();

  EXPECT_TRUE(quest.Summaries().empty());
  EXPECT_EQ(StepLines(quest.log), kSteps);
  EXPECT_EQ(record.gold, 0);
  EXPECT_EQ(quest.log.Count("即将停止脚本..."), 1);
  EXPECT_EQ(quest.finished, 1);
}

}  // namespace
