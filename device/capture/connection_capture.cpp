/*
 * Captures frames with a method remembered for the current device handle. A changed handle has its
 * method chosen anew, then Fetch gets and decodes the bytes. A failure switches later captures to
 * PNG and still reaches the caller; the failed capture is not repeated here.
 */
#include "device/capture/connection_capture.h"

#include <fmt/format.h>

#include "common/log.h"
#include "device/capture/capture_decoding.h"
#include "device/capture/capture_speed_test.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

[[noreturn]] void FailCapture(const std::string& text) {
  throw DeviceError(DeviceErrorKind::ClientFailure, text);
}

cv::Mat Fetch(DeviceHandle& device, CaptureMethod method, cv::Mat* room) {
  const std::span<const std::uint8_t> bytes = device.CaptureWith(method);
  if (bytes.empty()) {
    LOG_ERROR("截图数据为空！");
    FailCapture("截图数据为空");
  }
  DecodedCapture decoded = DecodeCapture(method, bytes, room);
  if (!decoded.frame.empty()) return std::move(decoded.frame);
  if (!decoded.problem.empty()) LOG_DEBUG(decoded.problem);
  LOG_ERROR("OpenCV解码失败：图像数据损坏");
  FailCapture("图像解码失败");
}

}  // namespace

ConnectionCapture::ConnectionCapture(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

cv::Mat ConnectionCapture::Capture(const std::shared_ptr<DeviceHandle>& device, cv::Mat* room) {
  // An expired handle locks to null, which differs from any live device, so a new handle at a
  // reused address still counts as new.
  if (device_.lock() != device) {
    device_ = device;
    method_ = device->OtherCaptureMethods().empty() ? CaptureMethod::Png : SpeedTestCapture(*device, *clock_);
  }
  const CaptureMethod method = method_;
  try {
    return Fetch(*device, method, room);
  } catch (...) {
    FallBack(method);
    throw;
  }
}

void ConnectionCapture::FallBack(CaptureMethod failed) {
  // PNG has nothing to fall back to.
  if (failed == CaptureMethod::Png || method_ != failed) return;
  method_ = CaptureMethod::Png;
  LOG_INFO(fmt::format("截图方式{}失败, 本次连接改用png.", CaptureMethodName(failed)));
}

}  // namespace tarnell::device
