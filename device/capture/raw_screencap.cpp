/*
 * Turns a raw dump into a BGR frame, or into an empty frame with the reason when its length,
 * format or size does not fit. The header words are checked before a pixel is touched, and the
 * header's length is what remains once the pixels are counted. The pixels are then wrapped in
 * place and converted, into an earlier frame's memory where that fits.
 */
#include "device/capture/raw_screencap.h"

#include <fmt/format.h>

#include <opencv2/imgproc.hpp>

namespace tarnell::device {

namespace {

constexpr std::size_t kShortHeader = 12;  // width, height, format
constexpr std::size_t kLongHeader = 16;   // + colour space
constexpr std::uint32_t kMaxSide = 8192;

std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The casts come before the shifts because a byte promotes to signed int, where 0x80 << 24 would
  // overflow. The caller makes sure that at + 3 is in range.
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

RawFrame Refused(std::string problem) { return {cv::Mat(), std::move(problem)}; }

// Writing into pixels only this header holds changes no frame anyone keeps.
bool Unshared(const cv::Mat& frame) { return frame.u != nullptr && frame.u->refcount == 1; }

}  // namespace

RawFrame ParseRawScreencap(std::span<const std::uint8_t> bytes, cv::Mat* room) {
  if (bytes.size() < kShortHeader)
    return Refused(fmt::format("原始截图只有{}字节, 不足以构成头部", bytes.size()));
  const std::uint32_t width = Word(bytes, 0), height = Word(bytes, 4), format = Word(bytes, 8);
  if (format != kRgba8888) return Refused(fmt::format("原始截图像素格式{}不受支持", format));
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return Refused(fmt::format("原始截图尺寸{}x{}无效", width, height));
  // Sides of at most 8192 keep this at or below 268435456, so it cannot overflow; 900 x 1600 gives
  // 5760000.
  const std::size_t body = std::size_t{width} * height * 4;
  // With that size a dump of 5760016 bytes leaves 16. One shorter than its pixels leaves 0 instead
  // of wrapping round, and is refused below.
  const std::size_t header = bytes.size() >= body ? bytes.size() - body : 0;
  if (header != kShortHeader && header != kLongHeader)
    return Refused(fmt::format("原始截图{}字节与{}x{}的像素数据不符", bytes.size(), width, height));
  // The dump is only read here; cvtColor writes a frame of its own.
  const cv::Mat rgba(static_cast<int>(height), static_cast<int>(width), CV_8UC4,
                     const_cast<std::uint8_t*>(bytes.data() + header));
  cv::Mat bgr;
  // cvtColor keeps a destination whose size and type already fit, so it writes into the moved
  // memory.
  if (room != nullptr && room->size() == rgba.size() && room->type() == CV_8UC3 && Unshared(*room))
    bgr = std::move(*room);
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return {bgr, {}};
}

}  // namespace tarnell::device
