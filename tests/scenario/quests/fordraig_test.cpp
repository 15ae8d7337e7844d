// "fordraig" laps on the simulated game: the leap by special request, the
// guild's request, the labyrinth's two walls and its stairs, the stretch
// fought with the user's own skills, the way back to the Inn.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/quests/quest_summaries.h"
#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kFirstStep = "第一步: 诅咒之旅...";

SimOptions Labyrinth() {
  SimOptions options = AtScene("royal_city");
  options.battle_phases_min = options.battle_phases_max = 1;
  return options;
}

TEST(Fordraig, TwoLapsPassTheWallsAndTheStairsAndEndWithTheirSummaries) {
  QuestRun quest("fordraig", Labyrinth());
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次\"鸟剑\"完成", 1);
  const SimRecord record = quest.Farm();

  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  const auto seconds = quest.LapSeconds(kFirstStep);
  for (int lap = 1; lap <= 2; ++lap)
    EXPECT_EQ(summaries[lap - 1].message, FordraigLapSummary(lap, seconds[lap - 1]));
  for (const char* line : {"已完成第一个陷阱.", "已完成第二个陷阱.", "已完成第三个陷阱."})
    EXPECT_EQ(quest.log.Count(line), 2) << line;
  EXPECT_EQ(record.requests, (std::vector<std::string>{"fordraig/RequestAccept", "fordraig/RequestAccept"}));
  EXPECT_EQ(record.traps, 4);
  EXPECT_EQ(record.laps, 2);
  EXPECT_EQ(record.battles, 4);
  EXPECT_EQ(record.relaunches, 0);
  EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
  EXPECT_EQ(quest.finished, 1);
}

struct AutoCase {
  bool panel_auto;
  std::vector<std::string> skills;  // the panel's skill list
  std::string step_ten;             // what the battle of step 10 is fought with
};

// Step 9's battle is automatic whatever the panel says; step 10's is fought
// with the user's skills, or with the default action when the list is empty.
TEST(Fordraig, OnlyTheBattleOfStepTenIsFoughtWithoutTheAutomaticBattle) {
  const AutoCase cases[] = {
      {false, {"LAHALITO"}, "LAHALITO"},
      {true, {}, "attack"},
  };
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(c.step_ten);
    QuestRun quest("fordraig", Labyrinth());
    quest.setting->options.systemautocombat = c.panel_auto;
    quest.setting->options.spellskillconfig = c.skills;
    StopWhenLogged stop(quest.setting->run.forcestoping, "第1次\"鸟剑\"完成", 1);
    const SimRecord record = quest.Farm();

    ASSERT_EQ(quest.Summaries().size(), 1u);
    EXPECT_EQ(record.skills_cast, (std::vector<std::string>{"auto", c.step_ten}));
    EXPECT_EQ(record.met, (std::vector<std::string>{"fordraig_dagger", "fordraig_insert"}));
    EXPECT_TRUE(quest.setting->options.systemautocombat) << "on again after the stretch, and after the run";
  }
}

// On the floor below the staircase the map, opened for the way to the second
// wall, leads to a screen that never changes, until the game is relaunched:
// the block walks its whole list again, the staircase first, which
// exploration finds passed.
TEST(Fordraig, ARestartDuringTheSecondTrapsExplorationWalksItsListAgainFromTheStair) {
  SimOptions options = Labyrinth();
  options.faults = *ParseFaultScript("nowhere screen 5 on=map\n");
  QuestRun quest("fordraig", options);
  StopWhenLogged stop(quest.setting->run.forcestoping, "第1次\"鸟剑\"完成", 1);
  const SimRecord record = quest.Farm();

  EXPECT_EQ(record.relaunches, 1);
  ASSERT_EQ(quest.Summaries().size(), 1u);
  const auto relaunch = quest.log.TimeOf("Kelvane, 启动!");
  ASSERT_TRUE(relaunch);
  EXPECT_GT(*relaunch, *quest.log.TimeOf("已完成第一个陷阱."));
  EXPECT_LT(*relaunch, *quest.log.TimeOf("已完成第二个陷阱."));
  // From the relaunch to the second wall: the list again, its staircase found passed at once.
  std::vector<std::string> walked;
  bool relaunched = false;
  for (const std::string& m : quest.log.Messages()) {
    if (m == "Kelvane, 启动!") relaunched = true;
    if (!relaunched) continue;
    if (m == "已完成第二个陷阱.") break;
    if (m.starts_with("当前目标: ") || m == "已经抵达目标地点或目标楼层.") walked.push_back(m);
  }
  ASSERT_FALSE(walked.empty());
  EXPECT_EQ(
      std::vector<std::string>(walked.begin(), walked.begin() + std::min<std::size_t>(3, walked.size())),
      (std::vector<std::string>{"当前目标: 楼梯stair_down", "已经抵达目标地点或目标楼层.",
                                "当前目标: 地点[240, 921]"}));
  EXPECT_EQ(std::ranges::count(walked, "当前目标: 楼梯stair_down"), 1);
  EXPECT_EQ(record.traps, 2);
  EXPECT_EQ(quest.log.Count("已完成第二个陷阱."), 1);
}

}  // namespace
