// Hit rate of smart chest opening on the simulated lock, in-process on the
// virtual clock: every tap lands 270 ms after it is sent plus 0-40 ms of
// random jitter drawn per tap, and every capture reaches the engine
// `staleness` seconds after its frame was taken (what the frame's trip
// through adb, its decoding and the cursor search cost a real link).
//   farm_chest_hit_rate [TRIALS] [STALENESS...]   (default 30 trials; 0 0.1 0.2 s)
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

constexpr double kInputLatency = 0.27;
constexpr double kJitter = 0.04;

// Delays what passes through to the simulated device, on its clock.
class DelayedLink final : public DeviceHandle {
 public:
  DelayedLink(std::shared_ptr<DeviceHandle> device, std::shared_ptr<Clock> clock, double staleness,
              std::uint32_t seed)
      : device_(std::move(device)), clock_(std::move(clock)), staleness_(staleness), random_(seed) {}

  std::string Serial() const override { return device_->Serial(); }
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override {
    if (command.starts_with("input ")) clock_->Sleep(jitter_(random_));
    return device_->Shell(command, limit);
  }
  std::vector<std::uint8_t> ScreenCapture() override {
    std::vector<std::uint8_t> png = device_->ScreenCapture();
    clock_->Sleep(staleness_);
    return png;
  }

 private:
  std::shared_ptr<DeviceHandle> device_;
  std::shared_ptr<Clock> clock_;
  double staleness_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> jitter_{0, kJitter};
};

struct Tally {
  int chests = 0, hits = 0, misses = 0;
};

Tally Measure(int trials, double staleness) {
  Tally tally;
  for (int trial = 0; trial < trials; ++trial) {
    SimOptions options = Quiet("mossyCellar");
    options.seed = static_cast<std::uint32_t>(trial + 1);
    options.input_latency = kInputLatency;
    SimStay stay(options, "mossyCellar", static_cast<std::uint32_t>(trial + 100));
    stay.setting().options.smartdisarmchest = true;
    stay.setting().run.adbdevice = std::make_shared<DelayedLink>(
        stay.setting().run.adbdevice, stay.clock, staleness, static_cast<std::uint32_t>(trial + 2024));
    if (WalkOnce(stay, stay.Targets()[0]) != DungeonState::Chest) continue;
    stay.run->StateChest();
    const SimRecord record = stay.game->Record();
    tally.hits += record.lock_hits;
    tally.misses += record.lock_misses;
    tally.chests += record.chests_opened;
  }
  return tally;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 30;
  std::vector<double> stalenesses{0, 0.1, 0.2};
  if (argc > 2) stalenesses.clear();
  for (int i = 2; i < argc; ++i) stalenesses.push_back(std::atof(argv[i]));
  std::printf("smart chest, input latency %.0f ms + 0-%.0f ms jitter per tap, %d trials each\n",
              1000 * kInputLatency, 1000 * kJitter, trials);
  for (const double staleness : stalenesses) {
    const Tally t = Measure(trials, staleness);
    const int taps = t.hits + t.misses;
    std::printf(
        "  captures %3.0f ms old: %d chests opened, %d timed taps, %d hits, %d misses, hit rate %.1f%%\n",
        1000 * staleness, t.chests, taps, t.hits, t.misses, taps ? 100.0 * t.hits / taps : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
