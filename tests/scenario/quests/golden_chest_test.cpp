// "SSC-goldenchest" laps on the simulated game: the leap by special request,
// the request a few small drags above the end of the guild's list, the
// cave's trap switched off first, the four chests of its first room.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

TEST(GoldenChest, TwoLapsSwitchTheTrapOffAndOpenTheFourChestsOfTheFirstRoom) {
  SimOptions options = AtScene("royal_city");
  QuestRun quest("SSC-goldenchest", options);
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次忍洞完成", 1);
  const SimRecord record = quest.Farm();

  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_TRUE(summaries[1].message.starts_with("第2次忍洞完成.")) << summaries[1].message;
  EXPECT_NE(summaries[1].message.find("累计开箱子8, "), std::string::npos) << summaries[1].message;
  EXPECT_EQ(record.chests_opened, 8);
  EXPECT_EQ(record.traps, 2);
  EXPECT_EQ(record.requests, (std::vector<std::string>{"SSC/Request", "SSC/Request"}));
  EXPECT_EQ(record.met,
            (std::vector<std::string>{"ssc_dotdotdot", "ssc_shadow", "ssc_dotdotdot", "ssc_shadow"}));
  // In each lap the trap is off before the first chest.
  const auto& screens = record.screens;
  auto from = screens.begin();
  for (int lap = 1; lap <= 2; ++lap) {
    const auto off = std::find(from, screens.end(), "ssc_trap_off");
    const auto chest = std::find(from, screens.end(), "chest");
    ASSERT_NE(off, screens.end()) << "lap " << lap;
    EXPECT_LT(off, chest) << "lap " << lap;
    from = std::find(chest, screens.end(), "royal_city");
  }
  EXPECT_EQ(record.laps, 2);
  EXPECT_EQ(record.relaunches, 0);
  EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
}

// After its fling the list is searched, a small drag between looks, until the
// request shows three drags up: it is accepted at its offset there.
TEST(GoldenChest, TheRequestIsFoundAfterThreeSmallDragsAndTakenAtItsOffset) {
  QuestRun quest("SSC-goldenchest", AtScene("royal_city"));
  StopWhenLogged stop(quest.setting->run.forcestoping, "第四步: 进入忍洞", 1);
  const SimRecord record = quest.Farm();

  const std::vector<std::string> commands = quest.CommandsFrom(record, "input swipe 150 1300 150 200");
  ASSERT_NE(commands.size(), record.commands.size());
  const auto accept =
      std::ranges::find_if(commands, [](const std::string& c) { return c.starts_with("input tap"); });
  ASSERT_NE(accept, commands.end());
  EXPECT_EQ(std::count(commands.begin(), accept, "input swipe 150 200 150 250"), 3);
  EXPECT_EQ(record.requests, std::vector<std::string>{"SSC/Request"});
}

}  // namespace
