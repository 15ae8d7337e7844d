// What the engine costs beside its fixed pauses: one identification pass
// and one look of a search with fallback, on scripted screens with a
// virtual clock (so only the work is measured, never the pauses).
#include <benchmark/benchmark.h>

#include "engine/farm_run.h"
#include "sim/virtual_clock.h"
#include "tests/kit/scripted_screen.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

struct Bench {
  explicit Bench(std::vector<std::string> screen_names) {
    screen->Show(std::move(screen_names));
    setting->run.adbdevice = screen;
    run =
        std::make_unique<FarmRun>(setting, RunEnvironment{clock, [s = screen](FarmConfig&) { return s; }, 1});
  }
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<ScriptedScreen> screen = std::make_shared<ScriptedScreen>(clock);
  std::shared_ptr<FarmConfig> setting = std::make_shared<FarmConfig>();
  std::unique_ptr<FarmRun> run;
};

// The town is recognised after every dungeon test and the world-map tests: the common case.
void IdentifyTown(benchmark::State& state) {
  Bench bench({"Inn"});
  for (auto _ : state) benchmark::DoNotOptimize(bench.run->IdentifyState());
}
BENCHMARK(IdentifyTown)->Unit(benchmark::kMillisecond);

// The first test hits: the cheapest identification.
void IdentifyCombat(benchmark::State& state) {
  Bench bench({"combatActive"});
  for (auto _ : state) benchmark::DoNotOptimize(bench.run->IdentifyState());
}
BENCHMARK(IdentifyCombat)->Unit(benchmark::kMillisecond);

// One look that finds the target: capture, decode, one check.
void SearchFound(benchmark::State& state) {
  Bench bench({"OK"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.run->FindCoordsOrElseExecuteFallbackAndWait("OK", Position{1, 1}, 1));
  }
}
BENCHMARK(SearchFound)->Unit(benchmark::kMillisecond);

// The frozen-screen check of the capture that completes a window of ten
// full frames (the nine before it compared as they came).
void FrozenVerdict(benchmark::State& state) {
  Bench bench({});
  const cv::Mat frame = ScriptedScreen::Compose({"dungFlag"});
  FreezeWindow nine;
  for (int i = 0; i < 9; ++i) nine.Append(frame, true);
  for (auto _ : state) benchmark::DoNotOptimize(bench.run->GameFrozenCheck(nine, frame));
}
BENCHMARK(FrozenVerdict)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
