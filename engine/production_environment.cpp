/*
 * Builds the environment of a real run from the system clock and a connector, which share one
 * clock, so it is set first.
 */
#include "common/clock.h"
#include "device/emulator_control.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  env.connect = MakeConnector(SystemConnectionEnv(env.clock));
  return env;
}

}  // namespace tarnell::engine
