#include "common/clock.h"
#include "device/emulator_control.h"
#include "device/emulator_processes.h"
#include "device/process_table.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  env.connect = MakeConnector(SystemConnectionEnv(env.clock));
  env.close_emulator = [table = MakeSystemProcessTable()](const std::string& path) {
    return KillEmulatorAt(*table, path);
  };
  return env;
}

}  // namespace tarnell::engine
