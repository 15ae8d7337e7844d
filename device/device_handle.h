#pragma once
// The seam between the engine and a device: production uses the ADB
// host-protocol client, tests the simulated device in-process.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/capture/capture_method.h"

namespace tarnell::common {
struct FarmConfig;
}  // namespace tarnell::common

namespace tarnell::device {
using common::FarmConfig;

// How a device operation failed; the primitives decide on a reconnect by it.
enum class DeviceErrorKind {
  Timeout,          // logged as "TimeoutError"
  ConnectionReset,  // "ConnectionResetError"
  ClientFailure,    // "RuntimeError": FAIL answers, malformed replies, bad captures
  ImageLibrary,     // "error": OpenCV failures
  AbsentHandle,
  Other,
};

class DeviceError : public std::runtime_error {
 public:
  DeviceError(DeviceErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  DeviceErrorKind kind() const { return kind_; }

 private:
  DeviceErrorKind kind_;
};

class DeviceHandle {
 public:
  virtual ~DeviceHandle() = default;
  virtual std::string Serial() const = 0;
  // Runs a shell command and gives its whole output; throws DeviceError.
  virtual std::string Shell(const std::string& command, std::chrono::milliseconds limit) = 0;
  // Captures the screen as PNG bytes; throws DeviceError.
  virtual std::vector<std::uint8_t> ScreenCapture() = 0;
  // The methods besides PNG this handle can capture with; a handle that
  // offers none is never speed-tested.
  virtual std::vector<CaptureMethod> OtherCaptureMethods() const { return {}; }
  // The screen's bytes as `method` gives them (see capture_method.h), valid
  // until this handle's next capture; throws DeviceError. Captures on one
  // handle come one at a time.
  virtual std::span<const std::uint8_t> CaptureWith(CaptureMethod method) {
    if (method != CaptureMethod::Png)
      throw DeviceError(DeviceErrorKind::ClientFailure, "capture method not offered by this device");
    last_capture_ = ScreenCapture();
    return last_capture_;
  }

 private:
  std::vector<std::uint8_t> last_capture_;
};

// Yields a connected handle or nullptr (CheckRestartConnectADB in production).
using Connector = std::function<std::shared_ptr<DeviceHandle>(FarmConfig&)>;

}  // namespace tarnell::device
