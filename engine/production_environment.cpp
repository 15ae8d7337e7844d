#include "common/clock.h"
#include "device/emulator_control.h"
#include "engine/farm_run.h"
#include "history/history_file.h"
#include "history/sqlite_lap_recorder.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  env.connect = MakeConnector(SystemConnectionEnv(env.clock));
  env.history = std::make_shared<history::SqliteLapRecorder>(history::HistoryFilePath());
  return env;
}

}  // namespace tarnell::engine
