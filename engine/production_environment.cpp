/*
 * Assembles the environment for a run from the system clock, device connection, emulator control
 * and SQLite lap history. Connector and emulator restart use the same connection settings, built
 * on the environment's clock.
 */
#include "common/clock.h"
#include "device/emulator_control.h"
#include "device/emulator_processes.h"
#include "device/process_table.h"
#include "engine/farm_run.h"
#include "history/history_file.h"
#include "history/sqlite_lap_recorder.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

RunEnvironment ProductionEnvironment() {
  RunEnvironment env;
  env.clock = MakeSystemClock();
  const ConnectionEnv connection = SystemConnectionEnv(env.clock);
  env.connect = MakeConnector(connection);
  // Captures connection by value, because the callback outlives this function's local variable.
  env.restart_emulator = [connection](FarmConfig& setting) {
    KillAdbAndEmulator(setting, connection);
    StartEmulator(setting, connection);
  };
  env.close_emulator = [table = MakeSystemProcessTable()](const std::string& path) {
    return KillEmulatorAt(*table, path);
  };
  env.history = std::make_shared<history::SqliteLapRecorder>(history::HistoryFilePath());
  return env;
}

}  // namespace tarnell::engine
