// Command phases of simulated battles.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

SimOptions Ambushed(double input_reaction = 0) {
  SimOptions options = Quiet("mossyCellar");
  options.encounter_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 3;
  options.input_reaction = input_reaction;
  return options;
}

// Plays command phases until the battle is over. A phase call may return at
// once (a defend tap), so many calls pass while one phase resolves.
void Fight(SimStay& stay, int phases = 400) {
  for (int i = 0; i < phases && stay.game->ScreenName() == "battle"; ++i) stay.run->StateCombat();
}

struct AoeCase {
  double input_reaction;  // seconds the game takes to show what a tap did
  bool enough_aoe;        // the confirmation "OK" was on screen when looked for
};

class AoeOnce : public ::testing::TestWithParam<AoeCase> {};

TEST_P(AoeOnce, OnlyAConfirmedAllEnemiesSkillCountsAsTheBattlesArea) {
  SimStay stay(Ambushed(GetParam().input_reaction));
  stay.setting().options.aoe_once = true;
  stay.setting().options.spellskillconfig = {"LAERLIK"};
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
  stay.run->StateCombat();
  EXPECT_EQ(stay.setting().run.enough_aoe, GetParam().enough_aoe);
  // A later phase sees the confirmation that the slow device has shown by then.
  stay.run->StateCombat();
  EXPECT_TRUE(stay.setting().run.enough_aoe);
  EXPECT_EQ(std::ranges::count(stay.game->Record().skills_cast, "LAERLIK"), 1);
}

// A device slower than the confirmation's one-second wait shows no "OK" yet:
// the sweep follows instead.
INSTANTIATE_TEST_SUITE_P(Latency, AoeOnce, ::testing::Values(AoeCase{0, true}, AoeCase{1.5, false}),
                         [](const testing::TestParamInfo<AoeCase>& info) {
                           return info.param.enough_aoe ? "QuickDevice" : "SlowDevice";
                         });

TEST(Combat, AfterTheAreaSkillOnlyAllEnemiesSkillsAreSkipped) {
  SimStay stay(Ambushed());
  stay.setting().options.spellskillconfig = {"LAERLIK", "maerlik", "FPS"};
  stay.setting().run.enough_aoe = true;
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
  Fight(stay);
  const SimRecord record = stay.game->Record();
  EXPECT_EQ(record.battles, 1);
  EXPECT_EQ(std::ranges::count(record.skills_cast, "LAERLIK"), 0);
  EXPECT_EQ(std::ranges::count(record.skills_cast, "maerlik"), 3);
  EXPECT_GT(stay.setting().run.time_combat, 0);
}

TEST(Combat, TheSkillListFollowsItsStoredOrderAndDefendsWhenWrittenOff) {
  struct Case {
    bool suicide;
    std::string first_cast;
  };
  for (const Case& c : {Case{false, "KANTIOS"}, Case{true, "defend"}}) {
    SCOPED_TRACE(c.first_cast);
    SimStay stay(Ambushed());
    stay.setting().options.spellskillconfig = {"KANTIOS", "LAHALITO"};
    stay.setting().run.suicide = c.suicide;
    ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
    Fight(stay);
    const SimRecord record = stay.game->Record();
    ASSERT_FALSE(record.skills_cast.empty());
    EXPECT_EQ(record.skills_cast.front(), c.first_cast);
    EXPECT_EQ(record.battles, 1);
  }
}

TEST(Combat, AutomaticBattleAndTheDefaultActionFinishTheBattle) {
  struct Case {
    bool auto_combat;
    std::string cast;
  };
  for (const Case& c : {Case{true, "auto"}, Case{false, "attack"}}) {
    SCOPED_TRACE(c.cast);
    SimStay stay(Ambushed());
    stay.setting().options.systemautocombat = c.auto_combat;
    ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
    Fight(stay);
    const SimRecord record = stay.game->Record();
    EXPECT_EQ(record.battles, 1);
    ASSERT_FALSE(record.skills_cast.empty());
    EXPECT_EQ(record.skills_cast.front(), c.cast);
  }
}

TEST(Combat, ASequenceSkillNotOnScreenKeepsItsEntryAndTakesTheDefaultAction) {
  SimOptions options = Ambushed();
  options.party_skills = {"KANTIOS"};
  SimStay stay(options);
  TimedLog log(stay.clock);
  // "KANTIOS" stands for the feature: it is on screen in every command phase.
  stay.setting().run.activespellsequence = nlohmann::ordered_json{{"KANTIOS", {"LAFOROS", "LAHALITO"}}};
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[1]), DungeonState::Combat);
  stay.run->StateCombat();
  EXPECT_EQ(log.Count("错误:施法序列包含不可用的技能"), 1);
  EXPECT_EQ((*stay.setting().run.activespellsequence)["KANTIOS"].size(), 2u);
  const SimRecord record = stay.game->Record();
  EXPECT_EQ(std::ranges::count(record.commands, "input tap 850 1100"), 2);
}

}  // namespace
