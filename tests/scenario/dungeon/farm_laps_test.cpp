// Whole simulated dungeon quests farmed lap after lap in-process, with and
// without faults.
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

// The run's clock: virtual time that sets the stop event once the inn has
// been reached `arrivals` times, so a run ends after a chosen number of laps.
class LapStopClock final : public Clock {
 public:
  LapStopClock(std::shared_ptr<VirtualClock> time, std::shared_ptr<FarmConfig> setting, int arrivals)
      : time_(std::move(time)), setting_(std::move(setting)), arrivals_(arrivals) {}
  double Now() override { return time_->Now(); }
  void Sleep(double seconds) override {
    time_->Sleep(seconds);
    if (setting_->run.counterdung >= arrivals_) setting_->run.forcestoping->Set();
  }

 private:
  std::shared_ptr<VirtualClock> time_;
  std::shared_ptr<FarmConfig> setting_;
  int arrivals_;
};

struct Farmed {
  SimRecord record;
  std::vector<std::string> summaries;
  std::vector<std::string> messages;
  std::shared_ptr<FarmConfig> setting;

  int Count(const std::string& message) const {
    return static_cast<int>(std::ranges::count(messages, message));
  }
};

// Farms `laps` laps of `quest` from the town; the run stops at the next inn arrival.
Farmed FarmLaps(const std::string& quest, int laps, SimOptions options, int rest_interval = 1) {
  auto time = std::make_shared<VirtualClock>();
  auto game = std::make_shared<SimGame>(time, std::move(options));
  auto device = std::make_shared<SimDevice>(game, time);
  auto setting = std::make_shared<FarmConfig>();
  setting->options.farmtarget = quest;
  setting->options.farmtarget_text = "模拟";
  setting->options.restintervel = rest_interval;
  setting->run.forcestoping = std::make_shared<StopEvent>();
  bool finished = false;
  setting->run.finishingcallback = [&finished] { finished = true; };

  TimedLog log(time);
  FarmRun run(setting,
              RunEnvironment{std::make_shared<LapStopClock>(time, setting, laps + 1),
                             [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, 3});
  run.Farm();
  EXPECT_TRUE(finished);

  Farmed farmed{game->Record(), {}, log.Messages(), setting};
  for (const auto& line : log.Lines()) {
    if (line.summary) farmed.summaries.push_back(line.message);
  }
  return farmed;
}

TEST(FarmLaps, ThreeQuietLapsGiveTheirSummariesAndRestByTheInterval) {
  SimOptions options = Quiet("");
  options.encounter_rate = 0.02;  // some eight battles a lap
  const Farmed farmed = FarmLaps("mossyCellar", 3, options);

  EXPECT_EQ(farmed.record.laps, 3);
  EXPECT_EQ(farmed.record.relaunches, 0);
  EXPECT_EQ(farmed.record.chests_opened, 6);
  // Interval 1: the first arrival has met nothing yet, the third rests.
  EXPECT_EQ(farmed.record.rests, 1);
  ASSERT_EQ(farmed.summaries.size(), 3u);
  for (int lap = 1; lap <= 3; ++lap) {
    EXPECT_TRUE(farmed.summaries[lap - 1].starts_with(fmt::format("已完成{}次\"模拟\"地下城.\n", lap)))
        << farmed.summaries[lap - 1];
  }
  EXPECT_NE(farmed.summaries.back().find("累计开箱6次"), std::string::npos) << farmed.summaries.back();
  EXPECT_EQ(farmed.setting->run.counterchest, 6);
  EXPECT_EQ(farmed.setting->run.countercombat, farmed.record.battles);
  if (farmed.record.battles > 0) {
    EXPECT_NE(farmed.summaries.back().find(fmt::format("累计战斗{}次", farmed.record.battles)),
              std::string::npos);
  }
  EXPECT_GT(farmed.setting->run.time_chest_total, 0);
}

TEST(FarmLaps, FaultsRestartTheGameWhereNeededAndTheLapsStillComplete) {
  SimOptions options = Quiet("");
  options.encounter_rate = 0.02;  // some eight battles a lap
  options.faults = {
      FaultEvent{.kind = FaultKind::Retry, .trigger = FaultTrigger::Capture, .at = 40},
      FaultEvent{.kind = FaultKind::UnknownDialog, .trigger = FaultTrigger::Capture, .at = 150},
      FaultEvent{.kind = FaultKind::EventChoice, .trigger = FaultTrigger::Capture, .at = 300},
      FaultEvent{.kind = FaultKind::Freeze, .trigger = FaultTrigger::Capture, .at = 500},
      FaultEvent{.kind = FaultKind::Wipe, .trigger = FaultTrigger::Battle, .at = 2},
      FaultEvent{.kind = FaultKind::Endless, .trigger = FaultTrigger::Battle, .at = 4},
  };
  const Farmed farmed = FarmLaps("mossyCellar", 3, options);
  EXPECT_EQ(farmed.record.laps, 3);
  ASSERT_EQ(farmed.summaries.size(), 3u);
  std::vector<std::string> faults = farmed.record.faults;
  std::ranges::sort(faults);
  EXPECT_EQ(faults, (std::vector<std::string>{"dialog", "endless", "event", "freeze", "retry", "wipe"}));
  // Prompts and dialogs are answered where they show; only the endless battle
  // and the frozen picture need the game relaunched. Which cure meets the
  // freeze depends on the screen it froze on.
  EXPECT_GE(farmed.Count("发现并点击了\"重试\". 你遇到了网络波动."), 1);
  EXPECT_GE(farmed.Count("看起来遇到了一些不太寻常的情况..."), 1);
  EXPECT_EQ(farmed.Count("由于战斗用时过久, 在state:None中重启."), 1);
  EXPECT_EQ(farmed.record.relaunches, 2);
  EXPECT_EQ(farmed.record.revivals, 1);
  EXPECT_EQ(farmed.Count("快快请起."), 1);
  // Neither the wiped battle nor the endless one counts.
  EXPECT_EQ(farmed.setting->run.countercombat, farmed.record.battles);
  EXPECT_EQ(farmed.setting->run.counterchest, farmed.record.chests_opened);
}

TEST(FarmLaps, EveryCatalogueDungeonFarmsALap) {
  for (const std::string quest : {"ashenShrine", "saltMarsh"}) {
    SCOPED_TRACE(quest);
    const Farmed farmed = FarmLaps(quest, 1, Quiet(""));
    EXPECT_EQ(farmed.record.laps, 1);
    EXPECT_EQ(farmed.record.relaunches, 0);
    EXPECT_EQ(farmed.summaries.size(), 1u);
  }
}

}  // namespace
