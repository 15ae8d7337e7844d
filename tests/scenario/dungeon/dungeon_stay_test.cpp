// A stay in the simulated dungeon: counting, time booking, recovery and the
// cures for a stuck game.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

SimOptions Eventful(const std::string& dungeon, int phases) {
  SimOptions options = Quiet(dungeon);
  options.encounter_rate = 0.02;  // some eight battles a stay
  options.battle_phases_min = options.battle_phases_max = phases;
  return options;
}

// As the lap loop runs it: battles that interrupt walks may run the map stall
// counter out, and the restart resumes with the targets left.
void Stay(SimStay& stay, std::vector<TargetInfo>& targets) {
  stay.run->RestartableSequenceExecution({[&] { stay.run->StateDungeon(targets); }});
}

TEST(DungeonStay, WalksTheQuestBackToTownCountingEveryBattleOnceWhateverItsPhases) {
  SimStay stay(Eventful("mossyCellar", 3));
  std::vector<TargetInfo> targets = stay.Targets();
  Stay(stay, targets);

  const SimRecord record = stay.game->Record();
  EXPECT_EQ(stay.game->ScreenName(), "town");
  EXPECT_EQ(record.laps, 1);
  ASSERT_GT(record.battles, 0);
  EXPECT_EQ(record.battle_phases, 3 * record.battles);
  EXPECT_EQ(stay.setting().run.countercombat, record.battles);
  EXPECT_EQ(stay.setting().run.counterchest, record.chests_opened);
  EXPECT_EQ(record.chests_opened, 2);
  EXPECT_TRUE(stay.setting().run.meet_chest_or_combat);
  // The exit is never removed by the map search: the game takes the party home.
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets.front().target, "leaveDung");
}

struct BookingCase {
  double chest_age, battle_age;  // seconds running when the dungeon view returns; 0 = none
  double chest_total, battle_total;
};

class TimeBooking : public ::testing::TestWithParam<BookingCase> {};

TEST_P(TimeBooking, ABattleInsideAChestBooksOnlyTheDifferenceToTheLonger) {
  const BookingCase c = GetParam();
  SimStay stay(Quiet("mossyCellar"));
  if (c.chest_age) stay.setting().run.time_chest = stay.Now() - c.chest_age;
  if (c.battle_age) stay.setting().run.time_combat = stay.Now() - c.battle_age;
  std::vector<TargetInfo> none;
  stay.run->StateDungeon(none);

  // The identification before the dungeon view adds a fraction of a second
  // to each running time; in a difference it cancels.
  EXPECT_NEAR(stay.setting().run.time_chest_total, c.chest_total, 0.5);
  EXPECT_NEAR(stay.setting().run.time_combat_total, c.battle_total, 0.5);
  EXPECT_EQ(stay.setting().run.time_chest, 0);
  EXPECT_EQ(stay.setting().run.time_combat, 0);
}

INSTANTIATE_TEST_SUITE_P(ChestAndBattle, TimeBooking,
                         ::testing::Values(BookingCase{50, 30, 20, 30}, BookingCase{30, 50, 30, 20},
                                           BookingCase{40, 0, 40, 0}, BookingCase{0, 25, 0, 25}),
                         [](const testing::TestParamInfo<BookingCase>& info) {
                           return fmt::format("chest_{}s_battle_{}s", info.param.chest_age,
                                              info.param.battle_age);
                         });

TEST(DungeonStay, SkippingBothRecoveriesStillCountsAndMarksTheMeeting) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "recoveries skipped" : "recoveries on");
    SimStay stay(Eventful("mossyCellar", 1));
    stay.setting().options.skipchestrecover = skip;
    stay.setting().options.skipcombatrecover = skip;
    std::vector<TargetInfo> targets = stay.Targets();
    Stay(stay, targets);

    const SimRecord record = stay.game->Record();
    EXPECT_EQ(stay.setting().run.counterchest, record.chests_opened);
    EXPECT_EQ(stay.setting().run.countercombat, record.battles);
    EXPECT_TRUE(stay.setting().run.meet_chest_or_combat);
    if (skip) {
      EXPECT_EQ(record.recoveries, 0);
    } else {
      EXPECT_GE(record.recoveries, record.chests_opened);
    }
  }
}

TEST(DungeonStay, FiftyOneMapTurnsWithoutProgressRestartTheGameAndProgressStartsTheCountAgain) {
  SimStay stay(Quiet("mossyCellar"));
  TimedLog log(stay.clock);
  // A position the party walks to (one turn without progress, then removed),
  // then a template this dungeon does not have.
  std::vector<TargetInfo> targets = {stay.Targets()[1], TargetInfo{"shrineAltar", {std::nullopt}, {}, false}};
  EXPECT_TRUE(EndsWithRestart([&] { stay.run->StateDungeon(targets); }));

  const std::vector<std::string> messages = log.Messages();
  const auto reached = std::ranges::find(messages, "已经抵达目标地点或目标楼层.");
  ASSERT_NE(reached, messages.end());
  std::vector<std::string> before, after;
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (it->starts_with("地图卡死检测:")) (it < reached ? before : after).push_back(*it);
  }
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), 51u);
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], fmt::format("地图卡死检测:{}", i + 1));
  EXPECT_EQ(stay.game->Record().relaunches, 1);
  EXPECT_EQ(targets.size(), 1u);
}

// The shrine's warden shows the sequence's feature in each of its four phases.
TEST(DungeonStay, TheSpellSequenceIsCopiedForItsTargetConsumedInOrderAndClearedAfterIt) {
  SimOptions options = Quiet("ashenShrine");
  options.battle_phases_min = options.battle_phases_max = 4;
  SimStay stay(options, "ashenShrine");
  const nlohmann::ordered_json quest_sequence = *stay.run->quest().spellsequence;
  TimedLog log(stay.clock);
  std::vector<TargetInfo> targets = stay.Targets();
  stay.run->StateDungeon(targets);

  const SimRecord record = stay.game->Record();
  const std::vector<std::string> expected = {"SAoLABADIOS", "LAHALITO", "defend", "defend"};
  ASSERT_GE(record.skills_cast.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(record.skills_cast.begin(), record.skills_cast.begin() + 4), expected);
  EXPECT_EQ(*stay.run->quest().spellsequence, quest_sequence);
  EXPECT_EQ(log.Count("因为初始化, 复制了施法序列."), 1);
  EXPECT_EQ(log.Count("因为目标信息变动, 清空了施法序列."), 1);
  EXPECT_FALSE(stay.setting().run.activespellsequence.has_value());
}

// Frozen on the dungeon view: the map never opens, every turn identifies the
// same picture, and the tenth look judges it frozen.
TEST(DungeonStay, AFrozenPictureRestartsTheGame) {
  SimOptions options = Quiet("mossyCellar");
  options.faults = {FaultEvent{.kind = FaultKind::Freeze, .trigger = FaultTrigger::Capture, .at = 1}};
  SimStay stay(options);
  TimedLog log(stay.clock);
  std::vector<TargetInfo> targets = stay.Targets();
  EXPECT_TRUE(EndsWithRestart([&] { stay.run->StateDungeon(targets); }));
  EXPECT_EQ(log.Count("由于画面卡死, 在state:None中重启."), 1);
}

TEST(DungeonStay, ABattleThatNeverEndsRestartsTheGameAfterFourHundredSeconds) {
  SimOptions options = Quiet("mossyCellar");
  options.encounter_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 100000;
  SimStay stay(options);
  TimedLog log(stay.clock);
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
  stay.setting().run.time_combat = stay.Now() - 390;  // most of the limit already spent here
  std::vector<TargetInfo> targets = stay.Targets();
  EXPECT_TRUE(EndsWithRestart([&] { stay.run->StateDungeon(targets); }));
  EXPECT_EQ(log.Count("由于战斗用时过久, 在state:None中重启."), 1);
  EXPECT_EQ(stay.setting().run.time_combat, 0);
  EXPECT_EQ(targets.size(), stay.Targets().size());
}

TEST(DungeonStay, IdentifyingTheTownEndsTheStayWithoutTouchingTheTargets) {
  SimOptions options = Quiet("");
  SimStay stay(options);
  std::vector<TargetInfo> targets = stay.Targets();
  stay.run->StateDungeon(targets);
  EXPECT_EQ(targets.size(), stay.Targets().size());
}

}  // namespace
