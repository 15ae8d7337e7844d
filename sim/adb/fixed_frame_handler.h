#pragma once
// The ADB test device's stand-in for a game: one fixed frame for every
// capture (its PNG bytes as given, its raw dumps as `screencap` options
// say), an empty answer to every shell command except the clock, and a
// record of what it received.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/adb/screencap_answer.h"
#include "sim/adb/service_handler.h"

namespace tarnell::sim {

class FixedFrameHandler final : public ServiceHandler {
 public:
  // With a record file, every command is also appended to it as one line, so
  // a test in another process can read what the device received.
  explicit FixedFrameHandler(std::vector<std::uint8_t> png,
                             std::optional<std::filesystem::path> record_file = std::nullopt,
                             ScreencapOptions screencap = {});

  std::string Shell(const std::string& command) override;
  std::vector<std::uint8_t> ScreenCapture(const std::string& command) override;

  void SetFrame(std::vector<std::uint8_t> png);
  // Shell and capture commands, in the order received.
  std::vector<std::string> Commands() const;

 private:
  void Record(const std::string& command);

  mutable std::mutex mutex_;
  std::vector<std::uint8_t> png_;
  cv::Mat frame_;  // png_ decoded, for the raw dumps
  ScreencapOptions screencap_;
  std::optional<std::filesystem::path> record_file_;
  std::vector<std::string> commands_;
};

// A portrait frame with gradients and fine noise, so that its PNG is about as
// large and as slow to decode as a real game screen.
std::vector<std::uint8_t> MakeTestFramePng(int width = 900, int height = 1600);

}  // namespace tarnell::sim
