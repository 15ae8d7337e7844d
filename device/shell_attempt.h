#pragma once
// One attempt of a shell command under a watchdog.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device/device_failure.h"
#include "device/device_handle.h"

namespace tarnell::device {

struct ShellOutcome {
  std::optional<std::string> output;
  std::optional<DeviceFailure> failure;  // set when output is absent
};

constexpr const char* kWatchdogText = "外部检测: ADB命令执行超时";

// Runs the command on a thread of its own and waits at most `watchdog` for it;
// past that gives a Timeout failure with kWatchdogText. The thread and its
// result slots are shared by it alone with this call, so an abandoned command
// that finishes late changes nothing. A null handle gives AbsentHandle.
ShellOutcome RunShellAttempt(std::shared_ptr<DeviceHandle> handle, const std::string& command,
                             std::chrono::milliseconds command_limit, std::chrono::milliseconds watchdog);

}  // namespace tarnell::device
