// CheckRestartConnectADB: the connection recovery of a run.
#include <fmt/format.h>

#include "common/log.h"
#include "common/retry_pause.h"
#include "common/trim.h"
#include "device/emulator_control.h"
#include "device/shell_words.h"
#include "device/wrong_port.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr int MAXRETRIES = 20;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// "adb connect" exits 0 on most failures too, so its text decides.
bool Connected(const CommandResult& r) {
  return r.returncode == 0 && (Contains(r.stdout_text, "connected") || Contains(r.stdout_text, "already"));
}

// Current adb prints "Connection refused" on standard output, older ones on
// standard error; both mean nothing listens at the emulator's port.
bool EmulatorNotRunning(const CommandResult& r) {
  return Contains(r.stderr_text, "refused") || Contains(r.stdout_text, "cannot connect") ||
         Contains(r.stdout_text, "refused");
}

// A connect that overran its limit is one more connect failure.
CommandResult Connect(ProcessRunner& runner, const std::string& command) {
  try {
    return CMDLine(runner, command);
  } catch (const std::exception& e) {
    return {-1, "", e.what()};
  }
}

enum class Attempt { Connected, Failed, GiveUp };

Attempt TryOnce(FarmConfig& setting, const ConnectionEnv& env, const std::string& adb,
                const std::string& port, int n) {
  LOG_INFO(fmt::format("-----------------------\n开始尝试连接adb. 次数:{}/{}...", n, MAXRETRIES));
  try {
    LOG_INFO("检查adb服务...");
    const CommandResult devices = CMDLine(*env.runner, adb + " devices");
    if (Contains(devices.stderr_text, "daemon not running")) {
      LOG_INFO("adb服务未启动!\n启动adb服务...");
      CMDLine(*env.runner, adb + " kill-server");
      CMDLine(*env.runner, adb + " start-server");
      env.clock->Sleep(1);
    }
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("检查ADB服务时出错: {}", e.what()));
    return Attempt::GiveUp;
  }

  const std::string connect = adb + " connect 127.0.0.1:" + port;
  const CommandResult first = Connect(*env.runner, connect);
  if (Connected(first)) return Attempt::Connected;
  if (EmulatorNotRunning(first)) {
    if (EmulatorRunsButPortIsWrong(setting, env, port)) {
      LOG_INFO("无法连接. 检查adb端口.");
      return Attempt::Failed;
    }
    LOG_INFO("模拟器未运行，尝试启动...");
    StartEmulator(setting, env);
    LOG_INFO("模拟器(应该)启动完毕.");
    LOG_INFO("尝试连接到模拟器...");
    if (Connected(Connect(*env.runner, connect))) return Attempt::Connected;
    LOG_INFO("无法连接. 检查adb端口.");
    return Attempt::Failed;
  }
  LOG_INFO("连接失败: " + Trim(first.stderr_text));
  env.clock->Sleep(2);
  KillAdbAndEmulator(setting, env);
  env.clock->Sleep(2);
  return Attempt::Failed;
}

std::shared_ptr<DeviceHandle> FindDevice(const ConnectionEnv& env, const std::string& serial) {
  try {
    for (auto& device : env.devices()) {
      if (device->Serial() != serial) continue;
      LOG_INFO(fmt::format("成功获取设备对象: {}", serial));
      return device;
    }
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("获取ADB设备时出错: {}", e.what()));
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<DeviceHandle> CheckRestartConnectADB(FarmConfig& setting, const ConnectionEnv& env) {
  const auto port = AdbPortText(setting.options.adbport);
  if (!port) {
    LOG_ERROR(fmt::format("ADB端口无效: {}", setting.options.adbport.dump()));
    return nullptr;
  }
  const std::string serial = "127.0.0.1:" + *port;
  // Without the emulator's adb no command can repair anything; the server may
  // still hold the device, so it is only looked up.
  const auto adb_path = GetADBPath(setting);
  if (!adb_path) return FindDevice(env, serial);
  const auto adb = QuoteForShell(*adb_path);
  if (!adb) {
    LOG_ERROR(fmt::format("ADB路径无效: {}", *adb_path));
    return nullptr;
  }

  RetryPause pause;
  for (int n = 1; n <= MAXRETRIES; ++n) {
    // Attempts can fail at once (an emulator that will not start, say).
    pause.Wait(*env.clock, setting.run.forcestoping.get());
    // A stopping run needs no device: closing the program must not wait for
    // twenty attempts at an emulator that is gone.
    if (n > 1 && setting.run.forcestoping && setting.run.forcestoping->IsSet()) {
      LOG_INFO("收到停止请求, 不再重连ADB.");
      return nullptr;
    }
    const Attempt attempt = TryOnce(setting, env, *adb, *port, n);
    if (attempt == Attempt::GiveUp) return nullptr;
    if (attempt == Attempt::Connected) {
      LOG_INFO("成功连接到模拟器");
      return FindDevice(env, serial);
    }
  }
  LOG_INFO("达到最大重试次数，连接失败");
  return nullptr;
}

Connector MakeConnector(ConnectionEnv env) {
  return [env = std::move(env)](FarmConfig& setting) { return CheckRestartConnectADB(setting, env); };
}

}  // namespace tarnell::device
