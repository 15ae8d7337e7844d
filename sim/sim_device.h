#pragma once
// The simulated game as an in-process device: what scenario tests hand the
// engine through a Connector.
//
//   auto clock = std::make_shared<VirtualClock>();
//   auto game = std::make_shared<SimGame>(clock, SimOptions{});
//   auto device = std::make_shared<SimDevice>(game, clock);
//   Connector connect = [device](FarmConfig&) { return device; };
//
// Every call costs device time on the clock (a capture `capture_seconds`, a
// shell command `shell_seconds`), as a real link does, so loops that capture
// without pausing still see time pass. Transport faults of the game become
// DeviceError: a hung command waits out its limit and times out, a dropped
// one or one on a dying device resets the connection, a device that is gone
// (or dead) fails every call. Captures answer each method as a device does
// (screencap_answer.h); only the methods in `other_capture_methods` are
// offered besides PNG, so that by default no speed test spends captures.
#include <chrono>
#include <memory>
#include <string>

#include "common/clock.h"
#include "device/device_handle.h"
#include "sim/adb/screencap_answer.h"
#include "sim/sim_game.h"

namespace tarnell::sim {

struct SimDeviceOptions {
  double capture_seconds = 0.1;
  double shell_seconds = 0.03;
  std::string serial = "127.0.0.1:16384";
  // PNG stored: fastest to encode and decode; the size does not matter in-process.
  ScreencapOptions screencap{.png_level = 0};
  std::vector<device::CaptureMethod> other_capture_methods = {};
};

class SimDevice final : public device::DeviceHandle {
 public:
  SimDevice(std::shared_ptr<SimGame> game, std::shared_ptr<common::Clock> clock,
            SimDeviceOptions options = {});

  std::string Serial() const override;
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override;
  std::vector<std::uint8_t> ScreenCapture() override;
  std::vector<device::CaptureMethod> OtherCaptureMethods() const override;
  std::span<const std::uint8_t> CaptureWith(device::CaptureMethod method) override;

  SimGame& game() { return *game_; }

 private:
  void Fail(SimTransport transport, std::chrono::milliseconds limit);

  std::shared_ptr<SimGame> game_;
  std::shared_ptr<common::Clock> clock_;
  SimDeviceOptions options_;
  std::vector<std::uint8_t> last_capture_;
};

}  // namespace tarnell::sim
