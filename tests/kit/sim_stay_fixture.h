#pragma once
// A run on the simulated game in-process, on a virtual clock shared by both.
#include <functional>
#include <memory>
#include <string>

#include "common/farm_config.h"
#include "common/log_output.h"
#include "common/run_signals.h"
#include "common/stop_event.h"
#include "engine/farm_run.h"
#include "sim/sim_device.h"
#include "sim/sim_game.h"
#include "sim/virtual_clock.h"

namespace tarnell::tests {

// Log lines with the virtual time at which they were written.
class TimedLog {
 public:
  struct Line {
    double time;
    common::LogLevel level;
    bool summary;
    std::string message;
  };
  explicit TimedLog(std::shared_ptr<common::Clock> clock);
  ~TimedLog();
  std::vector<Line> Lines() const;
  std::vector<std::string> Messages() const;
  // Messages that begin with `prefix`, in order.
  std::vector<std::string> StartingWith(const std::string& prefix) const;
  int Count(const std::string& message) const;
  // Time of the first line equal to `message` at or after `from`; absent when none.
  std::optional<double> TimeOf(const std::string& message, double from = 0) const;

 private:
  class Output;
  std::shared_ptr<Output> output_;
};

// Sets a stop event when the `count`-th line beginning with `prefix` is
// logged, as a user who presses stop on seeing it would.
class StopWhenLogged {
 public:
  StopWhenLogged(std::shared_ptr<common::StopEvent> stop, std::string prefix, int count = 1);
  ~StopWhenLogged();

 private:
  class Output;
  std::shared_ptr<Output> output_;
};

// Puts something between the engine and the simulated device (a recorder).
using DeviceWrapper =
    std::function<std::shared_ptr<device::DeviceHandle>(std::shared_ptr<device::DeviceHandle>)>;

struct SimStay {
  explicit SimStay(sim::SimOptions options = {}, const std::string& quest = "mossyCellar",
                   std::uint32_t seed = 7, const DeviceWrapper& wrap = {});

  // The quest's own target list.
  std::vector<common::TargetInfo> Targets() const {
    return run->quest().targetinfolist.value_or(std::vector<common::TargetInfo>{});
  }
  common::FarmConfig& setting() { return *config; }
  double Now() { return clock->Now(); }

  std::shared_ptr<sim::VirtualClock> clock = std::make_shared<sim::VirtualClock>();
  std::shared_ptr<sim::SimGame> game;
  std::shared_ptr<common::FarmConfig> config = std::make_shared<common::FarmConfig>();
  std::unique_ptr<engine::FarmRun> run;
};

// Scenario options without chance events; tests switch on what they need.
sim::SimOptions Quiet(const std::string& start_dungeon);

// Opens the map and sends the party towards the quest's first position
// target; with encounters certain, the walk ends in a battle.
std::optional<engine::DungeonState> WalkOnce(SimStay& stay, const common::TargetInfo& target);

// Runs `body` and reports whether it ended with a game restart.
template <typename Body>
bool EndsWithRestart(Body&& body) {
  try {
    body();
  } catch (const common::RestartSignal&) {
    return true;
  }
  return false;
}

}  // namespace tarnell::tests
