#pragma once
// Taps in quick succession that the game must still take one by one.
#include "engine/farm_run.h"

namespace tarnell::engine {

// Does `act`, then waits out what is left of `seconds` since it began: the act
// and its pause together take at least that long, however slow the device.
template <typename Act>
void TakeAtLeast(FarmRun& run, double seconds, Act&& act) {
  const double start = run.clock().Now();
  act();
  run.device().Sleep(seconds - (run.clock().Now() - start));
}

}  // namespace tarnell::engine
