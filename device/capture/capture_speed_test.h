#pragma once
// The speed test a connection runs at its first capture.
#include "common/clock.h"
#include "device/capture/capture_method.h"
#include "device/device_handle.h"

namespace tarnell::device {
using common::Clock;

constexpr int kSpeedTestRounds = 3;

// Captures `rounds` times with every method `device` offers and then with
// PNG, timed on `clock` up to the decoded frame, and gives the method with
// the lowest median that made a frame every time. A method with a round
// more than twice the best median so far is dropped at once. PNG when none
// made a frame, or when the link itself failed (time-out, reset) meanwhile:
// the capture that follows meets that failure and recovers from it. The
// figures go to the DEBUG log, the choice to INFO.
CaptureMethod SpeedTestCapture(DeviceHandle& device, Clock& clock, int rounds = kSpeedTestRounds);

}  // namespace tarnell::device
