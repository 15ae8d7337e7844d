#include "common/clock.h"
#include "engine/farm_run.h"

std::shared_ptr<DeviceHandle> CheckRestartConnectADB(FarmConfig& setting);

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  env.connect = [](FarmConfig& setting) { return CheckRestartConnectADB(setting); };
  return env;
}
