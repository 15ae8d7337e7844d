#pragma once
// The ways a device can hand over its screen. Every one ends in the same
// 900 x 1600 BGR frame; they differ in what the device and the link pay.
#include <string_view>

namespace tarnell::device {

enum class CaptureMethod {
  Png,      // "screencap -p": the device compresses, slowly
  Raw,      // "screencap": header and RGBA pixels, ~5.8 MB a frame
  RawGzip,  // the raw dump through the device's gzip at its fastest level
};

constexpr std::string_view CaptureMethodName(CaptureMethod method) {
  switch (method) {
    case CaptureMethod::Raw:
      return "raw";
    case CaptureMethod::RawGzip:
      return "raw+gzip";
    case CaptureMethod::Png:
      break;
  }
  return "png";
}

// The command an exec service runs on the device; adbd hands it to sh -c.
constexpr std::string_view CaptureCommand(CaptureMethod method) {
  switch (method) {
    case CaptureMethod::Raw:
      return "screencap";
    case CaptureMethod::RawGzip:
      return "screencap | gzip -1";
    case CaptureMethod::Png:
      break;
  }
  return "screencap -p";
}

}  // namespace tarnell::device
