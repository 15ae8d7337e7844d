#pragma once
// A device whose screen the test sets: the named sprites of the simulated
// game's art, one per row on a plain background. It records every shell
// command with the virtual time it arrived, for the identification cases the
// simulated game never combines on one screen.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/clock.h"
#include "common/geometry.h"
#include "device/device_handle.h"

namespace tarnell::tests {

struct TimedCommand {
  double time;
  std::string command;
};

class ScriptedScreen final : public device::DeviceHandle {
 public:
  explicit ScriptedScreen(std::shared_ptr<common::Clock> clock);

  // The screen from the next capture on.
  void Show(std::vector<std::string> names);
  // Where the game's fast-forward switch shows while it is off.
  static constexpr common::Position kFastForwardCorner{210, 1460};

  // Shows the fast-forward switch as off, or hides it.
  void ShowFastForwardOff(bool off);
  // A frame of another shape (a landscape capture) for the next `count` captures.
  void ShowShapeFor(cv::Size size, int count);
  // Runs on every shell command before it is answered; may change the screen.
  void OnCommand(std::function<void(const std::string&)> hook);
  // Runs before every capture with its number (1 for the first); may change the screen.
  void OnCapture(std::function<void(int)> hook);

  // Where a sprite of the current screen is tapped: the centre of its place.
  common::Position PlaceOf(const std::string& name) const;
  std::vector<TimedCommand> Commands() const;
  // The commands that start with `prefix`, in order.
  std::vector<std::string> CommandsStartingWith(const std::string& prefix) const;
  int Captures() const;

  std::string Serial() const override { return "127.0.0.1:16384"; }
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override;
  std::vector<std::uint8_t> ScreenCapture() override;

  static cv::Mat Compose(const std::vector<std::string>& names, bool fast_forward_off = false);

 private:
  std::shared_ptr<common::Clock> clock_;
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  bool fast_forward_off_ = false;
  cv::Size odd_size_;
  int odd_count_ = 0;
  std::function<void(const std::string&)> hook_;
  std::function<void(int)> capture_hook_;
  std::vector<TimedCommand> commands_;
  int captures_ = 0;
};

}  // namespace tarnell::tests
