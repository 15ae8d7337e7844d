#pragma once
// PNG files and captures, read and written through libpng itself: OpenCV's
// image codecs would bring in dozens of libraries (tens of megabytes resident)
// for this one format.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::common {

// 8-bit blue-green-red, as OpenCV reads a colour image: palettes and grey
// expanded, 16-bit samples cut to 8, alpha dropped. Empty when the bytes are
// not a readable PNG or claim more than 4096 pixels a side.
cv::Mat DecodePng(std::span<const std::uint8_t> bytes);

// `bgr` is 8-bit with 3 channels; `level` is zlib's 0 (stored) to 9 (smallest).
std::vector<std::uint8_t> EncodePng(const cv::Mat& bgr, int level = 1);

// False when the image is not 8-bit with 3 channels or the file could not be written.
bool WritePng(const std::filesystem::path& path, const cv::Mat& bgr, int level = 1);

}  // namespace tarnell::common
