/*
 * Reaches a device through the ADB server with a fresh connection for each call. Run switches the
 * socket to the device, requests the service and reads until the stream ends; shell commands and
 * captures differ in the service, time limit and buffer they give it. Captures share one member
 * buffer, so the span from CaptureWith holds only until the next capture.
 */
#include "device/adb_device.h"

namespace tarnell::device {

AdbDevice::AdbDevice(std::string serial, AdbServerAddress address)
    : serial_(std::move(serial)), address_(std::move(address)) {}

namespace {

// A 900 x 1600 frame's PNG and gzip stay well below its raw size.
constexpr std::size_t kCaptureRoom = 900 * 1600 * 3;
// A 16-byte header and four bytes a pixel: 5,760,016 bytes.
constexpr std::size_t kRawRoom = 16 + 900 * 1600 * 4;

}  // namespace

void AdbDevice::Run(const std::string& service, std::chrono::milliseconds limit, ReceiveBuffer& into,
                    std::size_t expected) {
  // The deadline is set once, so connecting, both requests and the reading share one limit.
  AdbHostConnection connection(address_, AdbHostConnection::Clock::now() + limit);
  // Must come first: the server runs the next request on the device chosen here.
  connection.Request("host:transport:" + serial_);
  connection.Request(service);
  connection.ReadToEnd(into, expected);
}

std::string AdbDevice::Shell(const std::string& command, std::chrono::milliseconds limit) {
  ReceiveBuffer output;
  Run("shell:" + command, limit, output);
  return {output.bytes().begin(), output.bytes().end()};
}

std::vector<std::uint8_t> AdbDevice::ScreenCapture() {
  // Copied out, because the span views a buffer that the next capture overwrites.
  const auto png = CaptureWith(CaptureMethod::Png);
  return {png.begin(), png.end()};
}

std::vector<CaptureMethod> AdbDevice::OtherCaptureMethods() const {
  return {CaptureMethod::Raw, CaptureMethod::RawGzip};
}

std::span<const std::uint8_t> AdbDevice::CaptureWith(CaptureMethod method) {
  Run("exec:" + std::string(CaptureCommand(method)), kCaptureLimit, capture_,
      method == CaptureMethod::Raw ? kRawRoom : kCaptureRoom);
  return capture_.bytes();
}

std::vector<AdbDeviceEntry> ParseDeviceList(const std::string& text) {
  std::vector<AdbDeviceEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto tab = line.find('\t');
    // "emulator-5554\tdevice" gives serial "emulator-5554" and state "device"; a line with no tab,
    // or with nothing before it, is dropped.
    if (tab != std::string::npos && tab > 0) entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    start = end + 1;
  }
  return entries;
}

std::vector<AdbDeviceEntry> ListAdbDevices(const AdbServerAddress& address, std::chrono::milliseconds limit) {
  AdbHostConnection connection(address, AdbHostConnection::Clock::now() + limit);
  connection.Request("host:devices");
  return ParseDeviceList(connection.ReadLengthPrefixed());
}

}  // namespace tarnell::device
