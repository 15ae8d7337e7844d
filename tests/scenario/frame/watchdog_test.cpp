// The run's watchdog on the simulated game and the virtual clock: a game that
// shows nothing but landscape frames is relaunched, the emulator restarted
// once, and the run stopped, each verdict reported to the run's hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sim/fault_script.h"
#include "sim/sim_device.h"
#include "sim/sim_game.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// The two verdicts, compared whole both in the log and in what the hook receives. Each names the
// landscape screen as the reason.
constexpr char kStuck[] =
    "30分钟内3次重启游戏或重连, 未完成一圈: 模拟器为横屏, 请改为900x1600竖屏. 即将重启模拟器.";
constexpr char kStopped[] =
    "重启模拟器后又重启了3次游戏, 仍未完成一圈: 模拟器为横屏, 请改为900x1600竖屏. 脚本停止.";

// A complete run wired to the simulated game, with the calls it makes to the outside recorded for
// the test. The callbacks capture this, so an object must stay where it was built for as long as
// its run is used.
struct WatchedRun {
  explicit WatchedRun(const std::vector<FaultEvent>& faults) {
    game = std::make_shared<SimGame>(clock, SimOptions{});
    game->Arm(faults);
    auto device = std::make_shared<SimDevice>(game, clock);
    setting->options.farmtarget = "mossyCellar";
    setting->options.farmtarget_text = "苔藓地窖(模拟)";
    setting->run.forcestoping = std::make_shared<StopEvent>();
    setting->run.finishingcallback = [this] { ++callbacks; };
    RunEnvironment env{clock, [device](FarmConfig&) { return device; }, 3};
    // Nothing is repaired here: the call only notes how many relaunches were logged so far, and
    // the game stays in landscape afterwards.
    env.restart_emulator = [this](FarmConfig&) { restarts_at.push_back(Count("Kelvane, 启动!")); };
    env.on_watchdog = [this](WatchdogEvent event, const std::string& line) {
      events.emplace_back(event, line);
    };
    run = std::make_unique<FarmRun>(setting, std::move(env));
  }

  // Counts whole lines equal to the given one, not lines containing it.
  int Count(const std::string& line) const {
    const auto lines = log.Messages();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  // Members are destroyed in reverse order, so the run goes before the log capture and the work
  // folder it was started with.
  WorkFolder folder;
  LogCapture log;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<SimGame> game;
  std::shared_ptr<FarmConfig> setting = std::make_shared<FarmConfig>();
  std::unique_ptr<FarmRun> run;
  int callbacks = 0;
  std::vector<int> restarts_at;  // the relaunches made before each emulator restart
  std::vector<std::pair<WatchdogEvent, std::string>> events;
};

}  // namespace

TEST(Watchdog, ALandscapeGameIsRelaunchedTheEmulatorRestartedOnceThenTheRunStops) {
  WatchedRun watched({FaultEvent{FaultKind::Landscape, FaultTrigger::Capture, 1, 1000000}});
  const double start = watched.clock->Now();
  watched.run->Farm();

  // The emulator restart comes after two relaunches, and three more follow it before the run
  // stops, which makes the five launch lines counted next.
  EXPECT_EQ(watched.restarts_at, std::vector<int>{2});
  EXPECT_EQ(watched.Count("Kelvane, 启动!"), 5);
  EXPECT_EQ(watched.Count(kStuck), 1);
  EXPECT_EQ(watched.Count(kStopped), 1);
  const std::vector<std::pair<WatchdogEvent, std::string>> events = {{WatchdogEvent::Stuck, kStuck},
                                                                     {WatchdogEvent::Stopped, kStopped}};
  EXPECT_EQ(watched.events, events);
  EXPECT_EQ(watched.callbacks, 1);
  // rfind from position 0 is a test for a prefix: the last line logged must be the one about the
  // saved dump, after the stop verdict.
  EXPECT_EQ(watched.log.Messages().back().rfind("故障现场已保存在", 0), 0u) << watched.log.Messages().back();
  // The run ends before one window has passed, so its restarts all lie within the same window.
  EXPECT_LT(watched.clock->Now() - start, StuckWatchdog::kWindowSeconds);
  EXPECT_EQ(watched.game->Record().laps, 0);
}
