#pragma once
// The four primitives through which a run touches the game, plus Sleep.
// They run on the run's worker thread and reconnect on their own; after a
// successful reconnect they give an absent result instead of repeating.
// While a link keeps failing, each further attempt waits a growing pause
// (RetryPause) on the run's clock, which the run's stop event cuts short.
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/farm_config.h"
#include "common/geometry.h"
#include "common/retry_pause.h"
#include "device/capture/connection_capture.h"
#include "device/device_handle.h"
#include "device/recent_captures.h"

namespace tarnell::device {

class DevicePrimitives {
 public:
  // `setting` must outlive this object; its adbdevice is replaced after a reconnect.
  DevicePrimitives(FarmConfig& setting, std::shared_ptr<Clock> clock, Connector connect);

  // The engine's game restart; it ends by throwing RestartSignal. ScreenShot
  // calls it with skip_screenshot = true on a landscape frame.
  void SetRestartGame(std::function<void(bool skip_screenshot)> restart);

  // Who learns what the link saw: every decoded frame (a landscape one too)
  // and every reconnect that gave no device. Either may throw RunStopSignal,
  // which leaves the primitive that called it.
  struct LinkObserver {
    std::function<void(const cv::Mat& frame)> captured;
    std::function<void()> connect_failed;
  };
  void SetLinkObserver(LinkObserver observer);

  // Output text; absent after a reconnect, or after a failure once the run's
  // stop event is set. Failures that call for no reconnect (an absent handle
  // among them) reach the caller as DeviceError.
  std::optional<std::string> DeviceShell(const std::string& command);
  // A 1600 x 900 BGR frame; empty after a reconnect, or after a failed capture
  // once the run's stop event is set. Never throws a failure.
  cv::Mat ScreenShot();
  // False (nothing sent) for an absent position.
  bool Press(std::optional<common::Position> position);
  void PressReturn();
  void Sleep(double seconds = 1);

  Clock& clock() { return *clock_; }
  const Connector& connector() const { return connect_; }
  // The last frames ScreenShot gave, for the dumps.
  const RecentCaptures& recent_captures() const { return recent_captures_; }

 private:
  // One capture, decoded and checked; bad frames raise client failures.
  cv::Mat CaptureOnce();
  // True when the connector gave a device, now stored in the record.
  bool Reconnect();
  // True (and logged) when the run is stopping: a link that stays down must
  // not keep a stopping run reconnecting.
  bool StopEndsRetries();
  void PauseBeforeRetry(common::RetryPause& pause);

  FarmConfig& setting_;
  std::shared_ptr<Clock> clock_;
  Connector connect_;
  std::function<void(bool)> restart_game_;
  // Apart, so that working commands do not hide captures that keep failing.
  common::RetryPause shell_pause_;
  common::RetryPause capture_pause_;
  LinkObserver observer_;
  RecentCaptures recent_captures_{5};
  ConnectionCapture capture_;
};

}  // namespace tarnell::device
