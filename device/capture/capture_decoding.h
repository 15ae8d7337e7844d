#pragma once
// The bytes of one capture, as its method gave them, made into a frame.
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <string>

#include "device/capture/capture_method.h"

namespace tarnell::device {

struct DecodedCapture {
  cv::Mat frame;        // 8-bit BGR of any size; empty when the bytes make no frame
  std::string problem;  // why not, where more can be said than that
};

// A raw dump is made in the memory of `room` when that is free to take (see
// ParseRawScreencap).
DecodedCapture DecodeCapture(CaptureMethod method, std::span<const std::uint8_t> bytes,
                             cv::Mat* room = nullptr);

}  // namespace tarnell::device
