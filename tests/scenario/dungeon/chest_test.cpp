// Simulated chests: the opener choice, rapid and timed disarming, and the
// ways a chest that cannot end is ended.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// The quest's chest target alone: the party opens every chest of the floor.
std::vector<TargetInfo> ChestsOnly(const SimStay& stay) { return {stay.Targets()[0]}; }

int Sent(const SimRecord& record, const std::string& command) {
  return static_cast<int>(std::ranges::count(record.commands, command));
}

TEST(Chest, TheConfiguredOpenerOpensUnlessAfraidAndAfraidSlotsAreNeverTapped) {
  struct Case {
    double fear_rate;
    bool only_configured;
  };
  for (const Case& c : {Case{0, true}, Case{0.5, false}}) {
    SCOPED_TRACE(c.fear_rate);
    SimOptions options = Quiet("mossyCellar");
    options.chest_fear_rate = c.fear_rate;
    SimStay stay(options);
    stay.setting().options.whowillopenit = 4;  // bottom left: slot 3
    std::vector<TargetInfo> targets = ChestsOnly(stay);
    stay.run->StateDungeon(targets);

    const SimRecord record = stay.game->Record();
    EXPECT_EQ(record.chests_opened, 2);
    EXPECT_EQ(record.fear_refusals, 0);
    if (c.only_configured) {
      EXPECT_EQ(Sent(record, "input tap 258 1345"), 2);
    }
    // Rapid disarming: taps on the disarm point, never the timed tap.
    EXPECT_GE(Sent(record, "input tap 515 934"), 16);
    EXPECT_EQ(Sent(record, "input tap 527 920"), 0);
  }
}

TEST(Chest, SmartOpeningTapsOnceAtThePredictedTimeAndTheLockJudgesIt) {
  SimOptions options = Quiet("mossyCellar");
  options.input_latency = 0.27;
  SimStay stay(options);
  stay.setting().options.smartdisarmchest = true;
  std::vector<TargetInfo> targets = ChestsOnly(stay);
  stay.run->StateDungeon(targets);

  const SimRecord record = stay.game->Record();
  EXPECT_EQ(record.chests_opened, 2);
  EXPECT_EQ(record.lock_hits, 2);
  EXPECT_EQ(record.lock_misses, 0);
  EXPECT_EQ(Sent(record, "input tap 527 920"), 2);
}

// With every party member afraid no opener is ever accepted; past the
// chest's 400 s the chest gives up and the stay restarts the game instead of
// tapping for ever.
TEST(Chest, AChestNobodyMayOpenEndsInARestart) {
  SimOptions options = Quiet("mossyCellar");
  options.chest_fear_rate = 1;
  SimStay stay(options);
  TimedLog log(stay.clock);
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[0]), DungeonState::Chest);
  stay.setting().run.time_chest = stay.Now() - 390;  // most of the limit already spent here
  EXPECT_EQ(stay.run->StateChest(), std::nullopt);
  EXPECT_GT(stay.Now() - stay.setting().run.time_chest, 400);
  EXPECT_GT(stay.game->Record().fear_refusals, 0);

  std::vector<TargetInfo> targets = ChestsOnly(stay);
  EXPECT_TRUE(EndsWithRestart([&] { stay.run->StateDungeon(targets); }));
  EXPECT_EQ(log.Count("由于宝箱用时过久, 在state:None中重启."), 1);
  EXPECT_EQ(stay.setting().run.time_chest, 0);
}

// The timed opening keeps to the chest's 400 s as well: past them it gives
// the lock up before any timed tap.
TEST(Chest, SmartOpeningGivesUpAtTheChestsLimit) {
  SimStay stay(Quiet("mossyCellar"));
  TimedLog log(stay.clock);
  stay.setting().options.smartdisarmchest = true;
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[0]), DungeonState::Chest);
  stay.setting().run.time_chest = stay.Now() - 395;
  EXPECT_EQ(stay.run->StateChest(), std::nullopt);
  EXPECT_EQ(log.Count("开箱用时过久, 中止智能开箱."), 1);
  EXPECT_EQ(Sent(stay.game->Record(), "input tap 527 920"), 0);
}

TEST(Chest, AStopRequestEndsAChestWhoseDialogStaysUp) {
  SimOptions options = Quiet("mossyCellar");
  options.chest_fear_rate = 1;
  SimStay stay(options);
  ASSERT_EQ(WalkOnce(stay, stay.Targets()[0]), DungeonState::Chest);
  stay.setting().run.forcestoping->Set();
  EXPECT_EQ(stay.run->StateChest(), std::nullopt);
}

}  // namespace
