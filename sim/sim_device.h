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
// (or dead) fails every call.
#include <chrono>
#include <memory>
#include <string>

#include "common/clock.h"
#include "device/device_handle.h"
#include "sim/sim_game.h"

namespace tarnell::sim {
using namespace tarnell::common;
using namespace tarnell::device;

struct SimDeviceOptions {
  double capture_seconds = 0.1;
  double shell_seconds = 0.03;
  std::string serial = "127.0.0.1:16384";
  int png_level = 0;  // stored: fastest to encode and decode; the size does not matter in-process
};

class SimDevice final : public DeviceHandle {
 public:
  SimDevice(std::shared_ptr<SimGame> game, std::shared_ptr<Clock> clock, SimDeviceOptions options = {});

  std::string Serial() const override;
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override;
  std::vector<std::uint8_t> ScreenCapture() override;

  SimGame& game() { return *game_; }

 private:
  void Fail(SimTransport transport, std::chrono::milliseconds limit);

  std::shared_ptr<SimGame> game_;
  std::shared_ptr<Clock> clock_;
  SimDeviceOptions options_;
};

}  // namespace tarnell::sim
