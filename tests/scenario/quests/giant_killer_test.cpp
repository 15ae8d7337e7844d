// "gaintKiller" laps on the simulated game: the giant's spot looked at three
// times, the giant fought with the quest's spell sequence when it is in, and
// the rest at the Inn by the lap count, after giant laps only.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// The laps (from 1) after whose entry into the fortress the party rested,
// read from the screens: every lap goes in through the list of floors.
std::set<int> RestedLaps(const SimRecord& record) {
  std::set<int> rested;
  int lap = 0;
  for (const std::string& screen : record.screens) {
    if (screen == "fortress_floors") ++lap;
    if (screen == "inn_rested") rested.insert(lap);
  }
  return rested;
}

struct RestCase {
  int interval;
  int laps;
  std::vector<int> candelabra;  // per lap, the last for the rest: 0, the giant is in
  std::set<int> rested;
};

TEST(GiantKiller, TheInnRestFollowsTheLapCountAfterGiantLapsOnly) {
  const RestCase cases[] = {
      // A candelabra in one of the three looks is as good as in all three: no fight, no rest.
      {0, 4, {0, 1, 0, 3}, {1, 3}},
      {2, 4, {0}, {1, 4}},
  };
  for (const RestCase& c : cases) {
    const int laps = c.laps;
    SCOPED_TRACE(fmt::format("interval {}, {} laps", c.interval, laps));
    SimOptions options = Quiet("");
    options.candelabra = c.candelabra;
    options.battle_phases_min = options.battle_phases_max = 2;
    QuestRun quest("gaintKiller", options);
    quest.setting->options.restintervel = c.interval;
    quest.setting->options.active_rest = false;  // the routine's own rule, whatever the panel says
    const std::string last_summary = fmt::format("第{}次巨人完成", laps);
    StopWhenLogged stop(quest.setting->run.forcestoping, last_summary, 1);
    const SimRecord record = quest.Farm();
    // The lap under way at the stop runs out without acting; its look at a town finds no candelabra.
    const std::vector<std::string> done = quest.MessagesBefore(last_summary);

    int giant_laps = 0;
    for (int lap = 1; lap <= laps; ++lap)
      giant_laps += c.candelabra[std::min<std::size_t>(lap, c.candelabra.size()) - 1] == 0;
    EXPECT_EQ(RestedLaps(record), c.rested);
    EXPECT_EQ(record.rests, static_cast<int>(c.rested.size()));
    EXPECT_EQ(record.giants, giant_laps);
    EXPECT_EQ(std::ranges::count(done, "发现了巨人."), giant_laps);
    EXPECT_EQ(std::ranges::count(done, "没发现巨人."), laps - giant_laps);
    // Each giant's battle begins afresh with the sequence's first skill; its last one stays.
    std::vector<std::string> sequence;
    for (int i = 0; i < giant_laps; ++i) sequence.insert(sequence.end(), {"SAoLAERLIK", "LAERLIK"});
    EXPECT_EQ(record.skills_cast, sequence);
    EXPECT_EQ(record.laps, laps);
    EXPECT_EQ(record.relaunches, 0);
    EXPECT_EQ(quest.Summaries().size(), static_cast<std::size_t>(laps));
    EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
    EXPECT_EQ(quest.finished, 1);
  }
}

}  // namespace
