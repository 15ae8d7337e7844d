#pragma once
// How the connection in use captures its screen: with the method its speed
// test chose at its first capture, and with PNG for the rest of it once
// another method has failed.
#include <memory>
#include <opencv2/core.hpp>

#include "common/clock.h"
#include "device/capture/capture_method.h"
#include "device/device_handle.h"

namespace tarnell::device {
using common::Clock;

class ConnectionCapture {
 public:
  // The speed test is timed on `clock`.
  explicit ConnectionCapture(std::shared_ptr<Clock> clock);

  // One frame of any size from `device` (not null); a handle it has not
  // captured from before is a new connection and is speed-tested first.
  // Empty data and data that make no frame are logged ("截图数据为空！",
  // "OpenCV解码失败：图像数据损坏") and raised as client failures; the
  // device's own failures pass through. `room`: an earlier frame whose
  // memory the new one may take (see DecodeCapture).
  cv::Mat Capture(const std::shared_ptr<DeviceHandle>& device, cv::Mat* room = nullptr);

  CaptureMethod method() const { return method_; }

 private:
  void FallBack(CaptureMethod failed);

  std::shared_ptr<Clock> clock_;
  std::weak_ptr<DeviceHandle> device_;
  CaptureMethod method_ = CaptureMethod::Png;
};

}  // namespace tarnell::device
