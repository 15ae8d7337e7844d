#include "device/emulator_control.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "common/clock.h"
#include "common/log.h"
#include "common/utf8_path.h"
#include "device/adb_device.h"
#include "device/detect/detection.h"
#include "device/emulator_path_check.h"
#include "device/emulator_processes.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr std::chrono::seconds kCommandLimit{10};
constexpr double kEmulatorStartWait = 15;

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // The error_code overload gives false for a path that cannot be examined, where the other would
  // throw.
  return !path.empty() && std::filesystem::is_regular_file(Utf8Path(path), ignored);
}

std::string EmulatorName(const FarmConfig& setting) {
  return PathUtf8(Utf8Path(setting.options.emupath).filename());
}

std::vector<std::shared_ptr<DeviceHandle>> ServerDevices() {
  std::vector<std::shared_ptr<DeviceHandle>> devices;
  for (auto& entry : ListAdbDevices()) devices.push_back(std::make_shared<AdbDevice>(entry.serial));
  return devices;
}

}  // namespace

ConnectionEnv SystemConnectionEnv(std::shared_ptr<Clock> clock) {
  ConnectionEnv env{MakeSystemProcessRunner(), std::move(clock), ServerDevices};
  env.processes = MakeSystemProcessTable();
  env.answering_ports = [] { return AnsweringPorts(SystemDetectEnv()); };
  return env;
}

std::optional<std::string> GetADBPath(const FarmConfig& setting) {
  const std::string adb_path = AdbPathBeside(setting.options.emupath);
  if (!FileExists(adb_path)) {
    LOG_ERROR(fmt::format("adb程序序不存在: {}", adb_path));
    return std::nullopt;
  }
  return adb_path;
}

CommandResult CMDLine(ProcessRunner& runner, const std::string& cmd) {
  LOG_DEBUG(fmt::format("cmd line: {}", cmd));
  return runner.RunShell(cmd, kCommandLimit);
}

// The runner made here lives until the call returns, which is long enough because RunShell waits
// for the command's end.
CommandResult CMDLine(const std::string& cmd) { return CMDLine(*MakeSystemProcessRunner(), cmd); }

void KillAdbAndEmulator(const FarmConfig& setting, const ConnectionEnv& env) {
  const std::string emulator_name = EmulatorName(setting);
  const std::optional<std::string> adb_path = GetADBPath(setting);
  LOG_INFO(fmt::format("正在检查并关闭已运行的模拟器实例{}...", emulator_name));
  try {
    if (env.processes) {
      KillEmulatorAt(*env.processes, setting.options.emupath);
      // Without an emulator's name in it the path was not replaced: it is no adb.
      if (adb_path && *adb_path != setting.options.emupath) KillProcessesAt(*env.processes, *adb_path);
    }
    LOG_INFO(fmt::format("已尝试终止模拟器进程: {}", emulator_name));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("终止模拟器进程时出错: {}", e.what()));
  }
}

void StartEmulator(const FarmConfig& setting, const ConnectionEnv& env) {
  const std::string& hd_player_path = setting.options.emupath;
  if (!FileExists(hd_player_path)) {
    LOG_ERROR(fmt::format("模拟器启动程序不存在: {}", hd_player_path));
    return;
  }
  LOG_INFO(fmt::format("启动模拟器: {}", hd_player_path));
  try {
    env.runner->StartDetached(hd_player_path, PathUtf8(Utf8Path(hd_player_path).parent_path()));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("启动模拟器失败: {}", e.what()));
    return;
  }
  LOG_INFO("等待模拟器启动...");
  env.clock->Sleep(kEmulatorStartWait);
}

}  // namespace tarnell::device
