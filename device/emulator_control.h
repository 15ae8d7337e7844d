#pragma once
// The emulator's processes and the ADB connection. Every operation blocks the
// calling thread (the run's worker) while it works.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/farm_config.h"
#include "device/device_handle.h"
#include "device/process_runner.h"

namespace tarnell::device {
using namespace tarnell::common;

// What the connection recovery reaches outside itself; tests replace each part.
struct ConnectionEnv {
  std::shared_ptr<ProcessRunner> runner;
  // The run's clock: every wait of the recovery passes on it.
  std::shared_ptr<Clock> clock;
  // The ADB server's devices, in its order; throws on failure.
  std::function<std::vector<std::shared_ptr<DeviceHandle>>()> devices;
};

// The real processes and the ADB server at 127.0.0.1:5037, waiting on `clock`.
ConnectionEnv SystemConnectionEnv(std::shared_ptr<Clock> clock);

// The ADB executable beside the emulator's; absent (logged) when no such file.
std::optional<std::string> GetADBPath(const FarmConfig& setting);

// Runs through the system shell with a 10-second limit; throws CommandTimeout.
CommandResult CMDLine(ProcessRunner& runner, const std::string& cmd);
CommandResult CMDLine(const std::string& cmd);

// The kill commands in order, each with the wait that follows it (seconds).
struct KillStep {
  std::string command;
  double wait_after = 0;
};
// Absent when a name cannot be quoted safely. On other systems each step
// kills the commands whose program is that name (or that path), see
// ProgramNamePattern; an empty name or path has no step.
std::optional<std::vector<KillStep>> WindowsKillSteps(const std::string& emulator_name);
std::vector<KillStep> PosixKillSteps(const std::string& emulator_name, const std::string& adb_path);

void KillAdbAndEmulator(const FarmConfig& setting, const ConnectionEnv& env);
void StartEmulator(const FarmConfig& setting, const ConnectionEnv& env);

// Connects to 127.0.0.1:_ADBPORT, recovering the server and the emulator as
// needed; absent when that fails. A port that is not 1-65535 is absent at once.
std::shared_ptr<DeviceHandle> CheckRestartConnectADB(FarmConfig& setting, const ConnectionEnv& env);
// CheckRestartConnectADB with this environment, as a run's connector.
Connector MakeConnector(ConnectionEnv env);

}  // namespace tarnell::device
