#include "device/wrong_port.h"

#include <fmt/format.h>

#include "common/log.h"
#include "device/emulator_processes.h"

namespace tarnell::device {
using namespace tarnell::common;

bool EmulatorRunsButPortIsWrong(const FarmConfig& setting, const ConnectionEnv& env,
                                const std::string& port) {
  if (!env.processes || setting.options.emupath.empty() || !RunsAt(*env.processes, setting.options.emupath))
    return false;
  if (env.wrong_port_named && *env.wrong_port_named) return true;
  if (env.wrong_port_named) *env.wrong_port_named = true;
  const std::vector<std::uint16_t> answering =
      env.answering_ports ? env.answering_ports() : std::vector<std::uint16_t>{};
  LOG_INFO(fmt::format(
      "模拟器{}正在运行, 但端口{}没有应答, 请检查adb端口设置. 有应答的端口: {}", setting.options.emupath,
      port, answering.empty() ? std::string("无") : fmt::format("{}", fmt::join(answering, ", "))));
  return true;
}

}  // namespace tarnell::device
