// "LBC-oneGorgon" laps on the simulated game: the leap through the fortress
// chapter with the alliance's check in the first lap only, the guild's
// request, the cave's three gorgons with or without a rest at the Inn between
// the first and the other two.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kNotTaken = "LBC/didnottakethequest", kEna = "LBC/EnaWasSaved";

SimOptions AtTheRoyalCity() {
  SimOptions options = AtScene("royal_city");
  options.battle_phases_min = options.battle_phases_max = 1;
  return options;
}

// The step lines of a lap after its request, in order, up to the next lap's leap.
std::vector<std::string> StepsAfterRequest(const TimedLog& log, int lap) {
  std::vector<std::string> steps;
  int requests = 0;
  for (const std::string& m : log.Messages()) {
    if (m == "第四步: 领取任务") {
      ++requests;
      continue;
    }
    if (requests != lap) continue;
    if (m == "第一步: 重置因果") break;
    if (m == "跳过回城休息." || (m.starts_with("第") && m.find("步: ") != std::string::npos))
      steps.push_back(m);
  }
  return steps;
}

struct RestCase {
  bool rest;
  std::vector<std::string> steps;  // the lap's step lines after the request, in order
  int entries, rests;              // per lap: into the cave, at the Inn
};

TEST(Gorgons, TwoLapsKillThreeGorgonsEachWithTheInnBetweenOnlyWhenResting) {
  const RestCase cases[] = {
      {true,
       {"第五步: 进入牛洞", "第六步: 击杀一牛", "第七步: 回去睡觉", "第八步: 再入牛洞", "第九步: 击杀二牛"},
       2,
       2},
      {false, {"第五步: 进入牛洞", "跳过回城休息.", "第六步: 连杀三牛"}, 1, 1},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(fmt::format("rest {}", c.rest));
    QuestRun quest("LBC-oneGorgon", AtTheRoyalCity());
    quest.setting->options.active_rest = c.rest;
    StopWhenLogged stop(quest.setting->run.forcestoping, "第2次三牛完成", 1);
    const SimRecord record = quest.Farm();

    const auto summaries = quest.Summaries();
    ASSERT_EQ(summaries.size(), 2u);
    for (int lap = 1; lap <= 2; ++lap) {
      EXPECT_TRUE(summaries[lap - 1].message.starts_with(fmt::format("第{}次三牛完成.", lap)))
          << summaries[lap - 1].message;
      EXPECT_EQ(StepsAfterRequest(quest.log, lap), c.steps) << "lap " << lap;
    }
    EXPECT_EQ(record.foes, 6);
    EXPECT_EQ(std::ranges::count(record.floors, 1), 2 * c.entries);
    EXPECT_EQ(record.rests, 2 * c.rests);
    EXPECT_EQ(record.requests, (std::vector<std::string>{"LBC/Request", "LBC/Request"}));
    EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
    EXPECT_EQ(quest.finished, 1);
  }
}

// The alliance's list is opened in the first lap only; there the weighted
// searches tap the three red markers and Ena, never their look-alikes.
TEST(Gorgons, TheAllianceIsCheckedInTheFirstLapOnlyAndOnlyItsRealMarkersAreTapped) {
  QuestRun quest("LBC-oneGorgon", AtTheRoyalCity());
  quest.setting->options.active_rest = false;
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次三牛完成", 1);
  const SimRecord record = quest.Farm();

  ASSERT_EQ(quest.Summaries().size(), 2u);
  EXPECT_EQ(record.marked, (std::vector<std::string>{kNotTaken, kNotTaken, kNotTaken, kEna}));
  EXPECT_EQ(std::ranges::count(record.screens, "lbc_alliance"), 1);
  EXPECT_EQ(std::ranges::count(record.screens, "lbc_leap_confirm"), 3)
      << "twice in the first lap, with the check";
  EXPECT_EQ(std::ranges::count(record.screens, "leaping"), 2);
}

}  // namespace
