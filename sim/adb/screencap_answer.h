#pragma once
// What a device prints for the capture commands, drawn from the frame it
// shows. The costs are a device's own: PNG at the zlib level Android's
// screencap uses, the raw dump as a copy, gzip as real zlib at level 1.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnell::sim {

struct ScreencapOptions {
  // Android's screencap encodes PNG through Skia at zlib's default level.
  int png_level = 6;
  // 16 from Android 9 on (width, height, format, colour space); 12 before.
  int raw_header_bytes = 16;
  // Android's PIXEL_FORMAT_: 1 RGBA_8888, 2 RGBX_8888, 3 RGB_888, 4 RGB_565.
  std::uint32_t pixel_format = 1;
  // Whether the device's shell has gzip.
  bool gzip = true;
};

// "screencap" alone, with -p, or piped through gzip.
bool IsScreencapCommand(const std::string& command);

// The output of `command` on a device showing `bgr`: PNG for
// "screencap -p", the raw dump for "screencap", the dump compressed at zlib
// level 1 for "screencap | gzip -1", or there the shell's complaint when the
// device has no gzip. Absent for any other command.
std::optional<std::vector<std::uint8_t>> AnswerScreencap(const std::string& command, const cv::Mat& bgr,
                                                         const ScreencapOptions& options);

// The dump as screencap writes it, header included; pixel formats 1 to 4.
std::vector<std::uint8_t> RawScreencap(const cv::Mat& bgr, std::uint32_t pixel_format, int header_bytes);

// A gzip stream of `bytes`, deflated at zlib `level`.
std::vector<std::uint8_t> GzipBytes(std::span<const std::uint8_t> bytes, int level);

}  // namespace tarnell::sim
