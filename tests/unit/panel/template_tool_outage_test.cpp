// The template tool's refresh with no emulator set, through the program's own
// connection recovery and Debian's adb server, on real widgets: the capture
// keeps trying at a growing pace, so the log grows by a few lines a minute,
// and closing the window ends it at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "common/clock.h"
#include "device/emulator_control.h"
#include "panel/template_tool_window.h"
#include "tests/kit/adb_server_environment.h"
#include "tests/kit/log_capture.h"
#include "tests/kit/template_tool_access.h"
#include "tests/support/process_events_until.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using namespace std::chrono_literals;

constexpr auto kRefreshFor = 12s;
// One failed capture and one reconnect of a few lines each pause, the pauses
// growing from 0.5 s to 5 s.
constexpr std::size_t kMostLines = 40;

TEST(TemplateToolOutage, RefreshWithoutAnEmulatorLogsAFewLinesAndClosingEndsIt) {
  AdbServerEnvironment adb;
  TempFolder temp;
  LogCapture log;
  TemplateToolParts parts;
  parts.names = [] { return std::vector<std::string>{"Inn"}; };
  parts.threshold = [](const std::string&) { return 0.8; };
  parts.images_folder = temp / "images";
  parts.settings = [] {
    auto setting = std::make_shared<FarmConfig>();
    setting->options.adbport = AdbServerEnvironment::kTestDevicePort;
    return setting;
  };
  parts.connect = MakeConnector(SystemConnectionEnv(MakeSystemClock()));
  auto window = std::make_unique<TemplateToolWindow>(std::move(parts));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  QTest::mouseClick(window->findChild<QPushButton*>("refresh_button"), Qt::LeftButton);
  ProcessEventsUntil([] { return false; }, kRefreshFor);
  EXPECT_TRUE(TemplateToolAccess::capturing(*window));
  EXPECT_EQ(StatusLine(*window), "正在连接模拟器并截图...");
  const std::vector<std::string> lines = log.Messages();
  EXPECT_LE(lines.size(), kMostLines) << testing::PrintToString(lines);
  EXPECT_GE(std::count(lines.begin(), lines.end(), "adb程序序不存在: "), 3) << testing::PrintToString(lines);
  RecordProperty("log_lines", static_cast<int>(lines.size()));

  window.reset();
  const auto stopped = [&] { return log.Messages().back() == "收到停止请求, 不再重连ADB."; };
  EXPECT_TRUE(ProcessEventsUntil(stopped, 1s)) << testing::PrintToString(log.Messages());
}

}  // namespace
