// Hit rate of smart chest opening on the simulated lock: input latency 270 ms
// (the allowance the timed tap subtracts) plus 0-40 ms of random jitter.
#include <cstdio>
#include <random>

#include "tests/scenario/dungeon/sim_stay_fixture.h"

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 30;
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> jitter(0, 0.04);
  int hits = 0, misses = 0, chests = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SimOptions options = Quiet("mossyCellar");
    options.seed = static_cast<std::uint32_t>(trial + 1);
    options.input_latency = 0.27 + jitter(random);
    SimStay stay(options, "mossyCellar", static_cast<std::uint32_t>(trial + 100));
    stay.setting().smartdisarmchest = true;
    if (WalkOnce(stay, stay.Targets()[0]) != DungeonState::Chest) continue;
    stay.run->StateChest();
    const SimRecord record = stay.game->Record();
    hits += record.lock_hits;
    misses += record.lock_misses;
    chests += record.chests_opened;
  }
  const int taps = hits + misses;
  std::printf("smart chest: %d trials, %d chests opened, %d timed taps, %d hits, %d misses, hit rate %.1f%%\n",
              trials, chests, taps, hits, misses, taps ? 100.0 * hits / taps : 0.0);
  return 0;
}
