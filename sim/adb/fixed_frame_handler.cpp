/*
 * Answers shell and capture commands from one picture in memory, held both as the given PNG and as
 * its decoded pixels. Each command is logged first and answered afterwards. One mutex guards the
 * picture and the log, because stream threads may call in while another thread uses SetFrame or
 * Commands.
 */
#include "sim/adb/fixed_frame_handler.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <opencv2/core.hpp>

#include "common/png_codec.h"

namespace tarnell::sim {
using namespace tarnell::common;

// png_ takes the bytes first and frame_ decodes that member, so png_ must stay declared before
// frame_.
FixedFrameHandler::FixedFrameHandler(std::vector<std::uint8_t> png,
                                     std::optional<std::filesystem::path> record_file,
                                     ScreencapOptions screencap)
    : png_(std::move(png)),
      frame_(DecodePng(png_)),
      screencap_(screencap),
      record_file_(std::move(record_file)) {}

std::string FixedFrameHandler::Shell(const std::string& command) {
  Record(command);
  if (command == "date +%s.%N") {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // Padding to nine digits keeps the fraction right: 5 ms past the second prints .005000000, not
    // .5000000.
    return fmt::format("{}.{:09}\n", ns / 1'000'000'000, ns % 1'000'000'000);
  }
  return "";
}

std::vector<std::uint8_t> FixedFrameHandler::ScreenCapture(const std::string& command) {
  // Must come before the lock, since Record takes the same non-recursive mutex.
  Record(command);
  std::lock_guard lock(mutex_);
  if (command == "screencap -p") return png_;
  return AnswerScreencap(command, frame_, screencap_).value_or(std::vector<std::uint8_t>());
}

void FixedFrameHandler::SetFrame(std::vector<std::uint8_t> png) {
  // Decoded outside the lock so that captures are not held up; both forms then change together.
  cv::Mat frame = DecodePng(png);
  std::lock_guard lock(mutex_);
  png_ = std::move(png);
  frame_ = std::move(frame);
}

std::vector<std::string> FixedFrameHandler::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void FixedFrameHandler::Record(const std::string& command) {
  std::lock_guard lock(mutex_);
  commands_.push_back(command);
  if (record_file_) std::ofstream(*record_file_, std::ios::app) << command << '\n';
}

std::vector<std::uint8_t> MakeTestFramePng(int width, int height) {
  cv::Mat frame(height, width, CV_8UC3);
  cv::RNG rng(20261215);
  for (int y = 0; y < height; ++y) {
    auto* row = frame.ptr<cv::Vec3b>(y);
    for (int x = 0; x < width; ++x) {
      const int noise = rng.uniform(0, 4);
      // At x = 899 of 900 the first channel is 254 plus up to 3 of noise, so it has to be clamped
      // to 255.
      row[x] = cv::Vec3b(cv::saturate_cast<uchar>(x * 255 / width + noise),
                         cv::saturate_cast<uchar>(y * 255 / height + noise),
                         cv::saturate_cast<uchar>((x ^ y) % 256 / 2 + noise));
    }
  }
  return EncodePng(frame);
}

}  // namespace tarnell::sim
