#pragma once
// A device as the ADB server knows it, reached through the server's host
// protocol: every call opens its own socket and closes it when done.
#include <chrono>
#include <string>
#include <vector>

#include "device/adb_host_connection.h"
#include "device/device_handle.h"

namespace tarnell::device {

struct AdbDeviceEntry {
  std::string serial;
  std::string state;  // "device", "offline", "unauthorized", ...
};

// The lines "SERIAL\tSTATE" of a "host:devices" answer; others are skipped.
std::vector<AdbDeviceEntry> ParseDeviceList(const std::string& text);

// Asks the server for its devices; throws DeviceError.
std::vector<AdbDeviceEntry> ListAdbDevices(const AdbServerAddress& address = {},
                                           std::chrono::milliseconds limit = std::chrono::seconds(5));

class AdbDevice final : public DeviceHandle {
 public:
  // A capture has no limit of its own in the interface; this one keeps a
  // device that stops mid-frame from holding the run.
  static constexpr std::chrono::milliseconds kCaptureLimit{10000};

  AdbDevice(std::string serial, AdbServerAddress address = {});

  std::string Serial() const override { return serial_; }
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override;
  std::vector<std::uint8_t> ScreenCapture() override;
  // Raw and gzip dumps: whether the device answers them well is for the
  // speed test to find out.
  std::vector<CaptureMethod> OtherCaptureMethods() const override;
  std::span<const std::uint8_t> CaptureWith(CaptureMethod method) override;

 private:
  // The service's whole output into `into`, on a socket switched to this device.
  void Run(const std::string& service, std::chrono::milliseconds limit, ReceiveBuffer& into,
           std::size_t expected = 0);

  std::string serial_;
  AdbServerAddress address_;
  ReceiveBuffer capture_;  // the last capture's bytes
};

}  // namespace tarnell::device
