// "repelEnemyForces" visits on the simulated game: cycles of two battles at
// the trade waterway's spot, a rest at the Inn between visits.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/quests/quest_summaries.h"
#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kNoRest = "注意, \"休息间隔\"控制连续战斗多少次后回城. 当前未启用休息, 强制设置为1.";
const std::string kZero = "注意, \"休息间隔\"控制连续战斗多少次后回城. 当前值0为无效值, 最低为1.";
const std::string kAccepted = "注意, 该流程不包括时间跳跃和接取任务, 请确保接取任务后再开启!";

// The warning points to one of the constants above and is compared by address, so an entry must
// point at the constant itself, not at a copy of its text.
struct IntervalCase {
  bool active_rest;
  int interval;
  const std::string* warning;  // nullptr: none
  int cycles;                  // per visit, as the run uses it
};

TEST(RepelEnemyForces, TwoVisitsFightTheirCyclesByTheInterval) {
  // With resting off the interval 5 is forced to 1, a 0 is raised to 1, and a 3 is used as it
  // stands.
  const IntervalCase cases[] = {
      {false, 5, &kNoRest, 1},
      {true, 0, &kZero, 1},
      {true, 3, nullptr, 3},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(fmt::format("rest {} interval {}", c.active_rest, c.interval));
    QuestRun quest("repelEnemyForces", Quiet(""));
    quest.setting->options.active_rest = c.active_rest;
    quest.setting->options.restintervel = c.interval;
    // Stops at the second visit's summary, "第2x3轮" for three cycles a visit.
    StopWhenLogged stop(quest.setting->run.forcestoping, fmt::format("第2x{}轮", c.cycles), 1);
    const SimRecord record = quest.Farm();

    EXPECT_EQ(quest.log.Count(kNoRest), c.warning == &kNoRest ? 1 : 0);
    EXPECT_EQ(quest.log.Count(kZero), c.warning == &kZero ? 1 : 0);
    EXPECT_EQ(quest.log.Count(kAccepted), 1);
    const auto summaries = quest.Summaries();
    ASSERT_EQ(summaries.size(), 2u);
    // The first visit is timed from this line and the second from the first summary, so the visits
    // adjoin without a gap.
    double visit_start = *quest.log.TimeOf(kAccepted);
    for (int visit = 1; visit <= 2; ++visit) {
      EXPECT_EQ(summaries[visit - 1].message,
                RepelVisitSummary(visit, c.cycles, summaries[visit - 1].time - visit_start));
      visit_start = summaries[visit - 1].time;
    }
    // Two visits of c.cycles cycles with two battles each: 12 battles for an interval of 3.
    EXPECT_EQ(record.battles, 2 * c.cycles * 2);
    EXPECT_EQ(quest.log.Count("第1场战斗结束."), 2 * c.cycles);
    EXPECT_EQ(quest.log.Count("第2场战斗结束."), 2 * c.cycles);
    // The cycle number begins again at 1 in each visit, so the last cycle's line comes once per
    // visit.
    EXPECT_EQ(quest.log.Count(fmt::format("第{}轮结束.", c.cycles)), 2);
    EXPECT_EQ(quest.log.Count("已抵达目标地点, 开始战斗."), 2);
    EXPECT_EQ(record.relaunches, 0);
    EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
    // The run writes the corrected interval back into the settings.
    EXPECT_EQ(quest.setting->options.restintervel, c.cycles);
    EXPECT_EQ(quest.finished, 1);
  }
}

TEST(RepelEnemyForces, ABattleThatNeverEndsRelaunchesTheGameAndTheVisitWalksBackUncounted) {
  SimOptions options = Quiet("");
  options.faults = *ParseFaultScript("endless battle 2\n");
  QuestRun quest("repelEnemyForces", options);
  // One cycle a visit, so the endless second battle falls in the first visit's only cycle, before
  // any summary.
  quest.setting->options.restintervel = 1;
  StopWhenLogged stop(quest.setting->run.forcestoping, "第1x1轮", 1);
  const SimRecord record = quest.Farm();

  EXPECT_EQ(quest.log.Count("由于战斗用时过久, 重启游戏."), 1);
  // The relaunched game keeps the party at the spot: the visit walks back from there, uncounted.
  EXPECT_EQ(quest.log.Count("战斗中重启了游戏, 本次不计, 返回城镇."), 1);
  EXPECT_EQ(quest.log.Count("第1轮结束."), 1);
  EXPECT_EQ(record.relaunches, 1);
  // The game counts two laps, while only one visit gets a summary, and that one carries the number
  // 1.
  EXPECT_EQ(record.laps, 2);
  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_TRUE(summaries[0].message.starts_with("第1x1轮\"击退敌势力\"完成, 共计2场战斗."))
      << summaries[0].message;
  EXPECT_EQ(quest.finished, 1);
}

}  // namespace
