#pragma once
// A failure of a device operation, told apart by the kinds the reconnect
// rules name.
#include <exception>
#include <string>

#include "device/device_handle.h"

namespace tarnell::device {

struct DeviceFailure {
  DeviceErrorKind kind = DeviceErrorKind::Other;
  std::string text;
  std::exception_ptr error;  // the original, for failures handed on unchanged
};

// DeviceError by its kind, cv::Exception as ImageLibrary, the rest as Other.
// Must be called inside a catch block.
DeviceFailure CurrentFailure();

// The kind's name in log lines ("TimeoutError", "ConnectionResetError",
// "RuntimeError", "error").
std::string KindName(DeviceErrorKind kind);

}  // namespace tarnell::device
