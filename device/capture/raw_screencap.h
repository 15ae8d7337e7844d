#pragma once
// The dump "screencap" writes without -p: width, height and pixel format as
// little-endian 32-bit words, on newer Android a colour space word after
// them, then the pixels row by row.
#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <string>

namespace tarnell::device {

// Android's PIXEL_FORMAT_RGBA_8888, the only format taken: RGBX has the same
// size and would be misread by a size check alone.
constexpr std::uint32_t kRgba8888 = 1;

struct RawFrame {
  cv::Mat frame;        // BGR; empty when the dump is refused
  std::string problem;  // why it was refused, for the debug log
};

// A 12- or 16-byte header whose width and height account for every byte
// after it gives the frame; anything else is refused. The length tells the
// two headers apart, as nothing in them does: a long-header dump exactly one
// pixel short would pass for a short-header one.
// `room`, an earlier frame, gives the new frame its memory (and is left
// empty) when it has the frame's size and no other header shares its
// pixels; otherwise it is left as it is.
RawFrame ParseRawScreencap(std::span<const std::uint8_t> bytes, cv::Mat* room = nullptr);

}  // namespace tarnell::device
