#include "common/clock.h"
#include "device/emulator_control.h"
#include "engine/farm_run.h"

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  env.connect = [](FarmConfig& setting) { return CheckRestartConnectADB(setting); };
  return env;
}
