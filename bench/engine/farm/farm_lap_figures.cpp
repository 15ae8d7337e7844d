// Figures of whole simulated laps farmed in-process: the share of a lap's
// time that is not the engine's own fixed pauses, and the peak resident
// memory of the run.
#include <chrono>
#include <cstdio>

#include "bench/bench_figures.h"
#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::bench;
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Virtual time whose pauses are summed; stops the run after `arrivals` inn visits.
class PauseCountingClock final : public Clock {
 public:
  PauseCountingClock(std::shared_ptr<VirtualClock> time, std::shared_ptr<FarmConfig> setting, int arrivals)
      : time_(std::move(time)), setting_(std::move(setting)), arrivals_(arrivals) {}
  double Now() override { return time_->Now(); }
  void Sleep(double seconds) override {
    if (seconds > 0) paused_ += seconds;
    time_->Sleep(seconds);
    if (setting_->run.counterdung >= arrivals_) setting_->run.forcestoping->Set();
  }
  double paused() const { return paused_; }

 private:
  std::shared_ptr<VirtualClock> time_;
  std::shared_ptr<FarmConfig> setting_;
  int arrivals_;
  double paused_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int laps = argc > 1 ? std::atoi(argv[1]) : 10;
  auto time = std::make_shared<VirtualClock>();
  SimOptions options = Quiet("");
  options.encounter_rate = 0.05;
  auto game = std::make_shared<SimGame>(time, options);
  auto device = std::make_shared<SimDevice>(game, time);
  auto setting = std::make_shared<FarmConfig>();
  setting->options.farmtarget = "mossyCellar";
  setting->run.forcestoping = std::make_shared<StopEvent>();
  auto clock = std::make_shared<PauseCountingClock>(time, setting, laps + 1);
  FarmRun run(
      setting,
      RunEnvironment{clock, [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, 5});

  const double virtual_start = time->Now();
  const auto wall_start = std::chrono::steady_clock::now();
  run.Farm();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const double simulated = time->Now() - virtual_start;

  // A lap on a device takes its pauses, the device's own time (captures,
  // commands) and the engine's computing; only the first is fixed.
  const double lap_time = simulated + wall;
  const SimRecord record = game->Record();
  std::printf("laps: %d (game counted %d), battles %d, chests %d, relaunches %d\n", laps, record.laps,
              record.battles, record.chests_opened, record.relaunches);
  std::printf("per lap: %.1f s, fixed pauses %.1f s, device time %.1f s, engine computing %.2f s\n",
              lap_time / laps, clock->paused() / laps, (simulated - clock->paused()) / laps, wall / laps);
  std::printf("share not fixed pauses: %.1f%% (device %.1f%%, computing %.1f%%)\n",
              100 * (lap_time - clock->paused()) / lap_time, 100 * (simulated - clock->paused()) / lap_time,
              100 * wall / lap_time);
  std::printf("peak resident memory: %.1f MiB\n", PeakResidentMebibytes().value_or(0));
  return 0;
}
