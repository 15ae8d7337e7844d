/*
 * Drives a real template tool window for the tests, feeding it a device whose frame the test
 * chooses and an images folder inside the temporary one. SetUp prepares the device and log, but
 * the window exists only after MakeWindow, and the helpers that reach into it dereference it
 * unchecked. Input goes in as mouse events or row selection; results are read back from list cells
 * and PNG files.
 */
#include "tests/unit/panel/template_tool_fixture.h"

#include <QApplication>
#include <QTest>
#include <opencv2/imgcodecs.hpp>

#include "common/png_codec.h"
#include "common/utf8_path.h"
#include "panel/template_tool_list.h"
#include "panel/template_tool_view.h"
#include "sim/sim_game.h"
#include "sim/virtual_clock.h"
#include "tests/kit/template_tool_access.h"
#include "tests/support/process_events_until.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::panel;

void TemplateToolTest::SetUp() {
  // Only the path is set; the folder is not created here, so a test can check that nothing was
  // written.
  images_ = temp_ / "images";
  device_ = std::make_shared<FrameDevice>();
  device_->Show(NoiseFrame(1));
  log_ = std::make_unique<LogCapture>();
}

void TemplateToolTest::TearDown() {
  // The window goes first, so events still queued run without it while the log capture is in
  // place.
  window_.reset();
  QApplication::processEvents();
  log_.reset();
}

TemplateToolWindow& TemplateToolTest::MakeWindow(std::vector<std::string> names) {
  TemplateToolParts parts;
  parts.names = [names] { return names; };
  parts.threshold = [](const std::string&) { return 0.8; };
  parts.images_folder = images_;
  parts.settings = [] { return std::make_shared<FarmConfig>(); };
  parts.connect = [this](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
    ++connections_;
    return device_;
  };
  // On a repeated call the new window is built before the assignment destroys the old one.
  window_ = std::make_unique<TemplateToolWindow>(std::move(parts));
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  return *window_;
}

FrameView* TemplateToolTest::View() { return window_->findChild<FrameView*>("frame_view"); }

TemplateList* TemplateToolTest::List() { return window_->findChild<TemplateList*>("template_list"); }

void TemplateToolTest::Select(const std::string& name) {
  const int row = List()->row_of(name);
  // A failed assertion leaves only this helper; the calling test runs on.
  ASSERT_GE(row, 0) << name;
  List()->selectRow(row);
}

void TemplateToolTest::Drag(QPoint from, QPoint to) {
  QTest::mousePress(View(), Qt::LeftButton, {}, from);
  QTest::mouseMove(View(), (from + to) / 2);
  QTest::mouseMove(View(), to);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
}

void TemplateToolTest::WaitForChecks() {
  ASSERT_TRUE(ProcessEventsUntil([this] { return !TemplateToolAccess::checks_running(*window_); }));
}

QString TemplateToolTest::Cell(const std::string& name, int column) {
  const int row = List()->row_of(name);
  if (row < 0) return "(no row)";
  return List()->item(row, column)->text();
}

cv::Mat TemplateToolTest::ReadPng(const std::filesystem::path& file) {
  return cv::imread(file.string(), cv::IMREAD_COLOR);
}

cv::Mat TemplateToolTest::NoiseFrame(int seed) {
  // Rows come first: 1600 high, 900 wide.
  cv::Mat frame(1600, 900, CV_8UC3);
  cv::RNG random(seed);
  // The upper bound is exclusive, giving 0 to 255; equal seeds give equal frames.
  random.fill(frame, cv::RNG::UNIFORM, 0, 256);
  return frame;
}

cv::Mat TemplateToolTest::SimTownFrame() {
  sim::SimGame game(std::make_shared<sim::VirtualClock>(), sim::SimOptions{});
  return game.Render();
}

}  // namespace tarnell::tests
