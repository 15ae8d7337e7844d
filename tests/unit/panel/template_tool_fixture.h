#pragma once
// A template tool on a temporary images folder, with its own names and a
// device that shows whatever frame the test puts on it.
#include <gtest/gtest.h>

#include <QPoint>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "common/png_codec.h"
#include "device/device_handle.h"
#include "panel/template_tool_window.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"

namespace tarnell::tests {

// Captures of a frame the test may change, counted.
class FrameDevice final : public device::DeviceHandle {
 public:
  std::string Serial() const override { return "127.0.0.1:5555"; }
  std::string Shell(const std::string&, std::chrono::milliseconds) override { return ""; }
  std::vector<std::uint8_t> ScreenCapture() override {
    std::lock_guard lock(mutex_);
    ++captures_;
    return common::EncodePng(frame_);
  }
  void Show(const cv::Mat& frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame.clone();
  }
  int captures() {
    std::lock_guard lock(mutex_);
    return captures_;
  }

 private:
  std::mutex mutex_;
  cv::Mat frame_;
  int captures_ = 0;
};

class TemplateToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  panel::TemplateToolWindow& MakeWindow(std::vector<std::string> names = {"Inn", "chestFlag",
                                                                          "spellskill/defend"});
  panel::FrameView* View();
  panel::TemplateList* List();
  // Selects the name's row as a click would.
  void Select(const std::string& name);
  // Press, move and release of the left button on the view.
  void Drag(QPoint from, QPoint to);
  // Lets the checks under way finish and their results reach the window.
  void WaitForChecks();
  QString Cell(const std::string& name, int column);
  // The frame pixels of a PNG file, read independently of the program's codec.
  static cv::Mat ReadPng(const std::filesystem::path& file);
  // 900 x 1600 of random pixels: every crop is unlike every other.
  static cv::Mat NoiseFrame(int seed);
  // The town as the simulated game draws it.
  static cv::Mat SimTownFrame();

  TempFolder temp_;
  std::filesystem::path images_;
  std::shared_ptr<FrameDevice> device_;
  std::atomic<int> connections_ = 0;
  std::unique_ptr<tests::LogCapture> log_;
  std::unique_ptr<panel::TemplateToolWindow> window_;
};

}  // namespace tarnell::tests
