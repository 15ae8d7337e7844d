/*
 * Loads an image by reading the whole file into memory and decoding the bytes there, so that a
 * missing, empty or undecodable file ends as an absent result.
 */
#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "common/log.h"
#include "common/png_codec.h"
#include "common/utf8_path.h"
#include "vision/template_match.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
// Read through the standard library so that non-ASCII paths work on every platform.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from parsing as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}
}  // namespace

// Logs nothing, so the caller can't tell which step failed; exceptions other than cv::Exception
// pass through.
std::optional<cv::Mat> DecodeImageFile(const std::filesystem::path& path) {
  cv::Mat image;
  if (auto bytes = ReadBytes(path); bytes && !bytes->empty()) {
    try {
      image = DecodePng(*bytes);
    } catch (const cv::Exception&) {
      image.release();
    }
  }
  if (image.empty()) return std::nullopt;
  return image;
}

// Same result as DecodeImageFile, with a failure also logged.
std::optional<cv::Mat> LoadImage(const std::filesystem::path& path) {
  std::optional<cv::Mat> image = DecodeImageFile(path);
  if (!image) {
    LOG_ERROR(fmt::format(
        "加载图片失败: [OpenCV 错误] 图片加载失败，路径可能不存在或图片损坏: {}(注意: 路径中不能包含中文.)",
        PathUtf8(path)));
  }
  return image;
}

}  // namespace tarnell::vision
