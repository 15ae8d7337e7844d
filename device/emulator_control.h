#pragma once
// The emulator's processes and the ADB connection. Every operation blocks the
// calling thread (the run's worker) while it works.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/farm_config.h"
#include "device/device_handle.h"
#include "device/process_runner.h"
#include "device/process_table.h"

namespace tarnell::device {

// What the connection recovery reaches outside itself; tests replace each part.
struct ConnectionEnv {
  std::shared_ptr<ProcessRunner> runner;
  // The run's clock: every wait of the recovery passes on it.
  std::shared_ptr<common::Clock> clock;
  // The ADB server's devices, in its order; throws on failure.
  std::function<std::vector<std::shared_ptr<DeviceHandle>>()> devices;
  // The running processes, for ending ours and telling a running emulator
  // from a stopped one; none when absent.
  std::shared_ptr<ProcessTable> processes = nullptr;
  // The ports where a device answers, for naming a wrong port; none when absent.
  std::function<std::vector<std::uint16_t>()> answering_ports = nullptr;
  // Set once the wrong port has been named: once is enough for a run.
  std::shared_ptr<bool> wrong_port_named = std::make_shared<bool>(false);
};

// The real processes and the ADB server at 127.0.0.1:5037, waiting on `clock`.
ConnectionEnv SystemConnectionEnv(std::shared_ptr<common::Clock> clock);

// The ADB executable beside the emulator's; absent (logged) when no such file.
std::optional<std::string> GetADBPath(const FarmConfig& setting);

// Runs through the system shell with a 10-second limit; throws CommandTimeout.
CommandResult CMDLine(ProcessRunner& runner, const std::string& cmd);
CommandResult CMDLine(const std::string& cmd);

// Ends the emulator at _EMUPATH (with its install's headless processes) and
// the adb server started from the ADB path, each found by its full path.
void KillAdbAndEmulator(const FarmConfig& setting, const ConnectionEnv& env);
void StartEmulator(const FarmConfig& setting, const ConnectionEnv& env);

// Connects to 127.0.0.1:_ADBPORT, recovering the server and the emulator as
// needed; absent when that fails. A port that is not 1-65535 is absent at once.
std::shared_ptr<DeviceHandle> CheckRestartConnectADB(FarmConfig& setting, const ConnectionEnv& env);
// CheckRestartConnectADB with this environment, as a run's connector.
Connector MakeConnector(ConnectionEnv env);

}  // namespace tarnell::device
