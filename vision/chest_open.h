#pragma once
// The timed tap that opens a chest lock with the smart-chest option.
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "common/clock.h"

namespace tarnell::vision {

// What ChestOpen needs from the run, so it stays free of the device module.
struct ChestOpenIo {
  // Shell command on the device; absent after a reconnect.
  std::function<std::optional<std::string>(const std::string&)> device_shell;
  // A capture; empty when none could be taken.
  std::function<cv::Mat()> screen_shot;
  // The run's clock: the pauses, the link's timing and the deadline.
  common::Clock& clock;
  // The run's stop event; may be left empty.
  std::function<bool()> stop_requested;
  // The run's clock time past which the lock is given up (the chest's own
  // limit). Absent: no limit.
  std::optional<double> deadline = std::nullopt;
};

// Samples the cursor against the device clock ("date +%s.%N"), fits the sweep
// and taps "input tap 527 920" when the cursor is due in the middle of the
// widest bright zone, until the lock screen ("chestOpening") is gone, stop is
// requested or the deadline has passed. Blocks the calling thread. Throws
// std::runtime_error when the "cursor" template cannot be loaded.
void ChestOpen(const ChestOpenIo& io);

}  // namespace tarnell::vision
