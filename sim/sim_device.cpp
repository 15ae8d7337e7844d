/*
 * Presents a simulated game as a device: commands and captures go to game_, delays are spent on
 * clock_, and faults surface as DeviceError exceptions. Shell and CaptureWith both hand the
 * reply's transport state to Fail, which returns for Answer and throws for the other states.
 * ScreenCapture is CaptureWith for PNG, copied out.
 */
#include "sim/sim_device.h"

namespace tarnell::sim {
using namespace tarnell::common;
using namespace tarnell::device;

SimDevice::SimDevice(std::shared_ptr<SimGame> game, std::shared_ptr<Clock> clock, SimDeviceOptions options)
    : game_(std::move(game)), clock_(std::move(clock)), options_(std::move(options)) {}

std::string SimDevice::Serial() const { return options_.serial; }

void SimDevice::Fail(SimTransport transport, std::chrono::milliseconds limit) {
  switch (transport) {
    case SimTransport::Hang:
      // A hung command uses up its whole limit on clock_ before the timeout is thrown: 5000 ms
      // becomes Sleep(5.0).
      clock_->Sleep(std::chrono::duration<double>(limit).count());
      throw DeviceError(DeviceErrorKind::Timeout, "command timed out");
    case SimTransport::Drop:
    case SimTransport::Die:
      throw DeviceError(DeviceErrorKind::ConnectionReset, "connection reset by peer");
    case SimTransport::Gone:
      throw DeviceError(DeviceErrorKind::ClientFailure, "device '" + options_.serial + "' not found");
    case SimTransport::Answer:
      return;
  }
}

std::string SimDevice::Shell(const std::string& command, std::chrono::milliseconds limit) {
  clock_->Sleep(options_.shell_seconds);
  SimShellReply reply = game_->Shell(command);
  Fail(reply.transport, limit);
  return reply.output;
}

std::vector<std::uint8_t> SimDevice::ScreenCapture() {
  const auto png = CaptureWith(CaptureMethod::Png);
  // Copied because the span points into last_capture_, which the next good capture replaces.
  return {png.begin(), png.end()};
}

std::vector<CaptureMethod> SimDevice::OtherCaptureMethods() const { return options_.other_capture_methods; }

std::span<const std::uint8_t> SimDevice::CaptureWith(CaptureMethod method) {
  // The picture is taken when asked for and arrives a transfer later, as
  // over a real link.
  const std::string command(CaptureCommand(method));
  SimCaptureReply reply = game_->Capture([&](const cv::Mat& bgr) {
    return AnswerScreencap(command, bgr, options_.screencap).value_or(std::vector<std::uint8_t>());
  });
  clock_->Sleep(options_.capture_seconds);
  // Throws before last_capture_ is touched, so a failed capture leaves the previous bytes, and
  // spans over them, intact.
  Fail(reply.transport, std::chrono::seconds(5));
  last_capture_ = std::move(reply.bytes);
  return last_capture_;
}

}  // namespace tarnell::sim
