// The panel's status line and summary view fed by a real run: the controller
// starts the engine on the simulated game (in-process, on a virtual clock) from
// the panel's start button, and the run's reports reach the widgets from its
// worker thread.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <memory>

#include "app/app_controller.h"
#include "common/std_stream_redirect.h"
#include "engine/farm_run.h"
#include "panel/gui.h"
#include "sim/sim_device.h"
#include "sim/sim_game.h"
#include "sim/virtual_clock.h"
#include "tests/kit/app_controller_access.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"
#include "tests/unit/app/controller_fixture.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::app;
using namespace tarnell::engine;
using namespace tarnell::panel;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

constexpr char kCellar[] = "苔藓地窖(模拟)";

// Laps of the simulated cellar with no chance events: its two chests, its
// stairs and its way out.
RunFunction SimulatedCellarRun() {
  return [](std::shared_ptr<FarmConfig> record) {
    auto clock = std::make_shared<VirtualClock>();
    SimOptions options;
    options.encounter_rate = 0;
    options.chest_fear_rate = 0;
    options.sp_shortage_rate = 0;
    auto device = std::make_shared<SimDevice>(std::make_shared<SimGame>(clock, options), clock);
    FarmRun run(std::move(record), RunEnvironment{clock, [device](FarmConfig&) { return device; }, 7});
    run.Farm();
  };
}

TEST(PanelRunStatus, FollowsARunOfTheSimulatedGameFromStartToStop) {
  TempFolder folder;
  UserFilesIn user_files(folder.path());
  // An emulator folder as the start-up checks want one; the run's own connector reaches the game.
  WriteFileText(folder.path() / "MuMuPlayer.exe", "");
  WriteFileText(folder.path() / "adb.exe", "");
  WriteFileText(folder.path() / "config.json",
                ConfigFileText(FullSettings({{"_FARMTARGET_TEXT", kCellar},
                                             {"_FARMTARGET", "mossyCellar"},
                                             {"_EMUPATH", (folder.path() / "MuMuPlayer.exe").string()},
                                             {"_ADBPORT", "16384"},
                                             {"_SKIPCHESTRECOVER", true},
                                             {"LAST_VERSION", "1.7.13"}})));
  auto probe = std::make_shared<PartsProbe>();
  ControllerParts parts = FakeParts(probe, {[](FarmConfig&) {}});
  parts.factory = [] { return SimulatedCellarRun(); };
  AppController controller(false, "ignored.json", std::move(parts));
  RestoreStandardStreams();
  ConfigPanelApp* panel = AppControllerAccess::main_window(controller);
  ASSERT_NE(panel, nullptr);
  auto* status = panel->findChild<QLabel*>("run_status_label");
  auto* summary = panel->findChild<QPlainTextEdit*>("summary_log_display");
  ASSERT_TRUE(status && summary);
  std::vector<std::string> summaries;
  QObject::connect(summary, &QPlainTextEdit::textChanged,
                   [&] { summaries.push_back(summary->toPlainText().toStdString()); });

  panel->findChild<QPushButton*>("start_stop_btn")->click();
  const std::string running = std::string("已连接 127.0.0.1:16384\n") + kCellar + " · 第";
  const auto lap_summary = [&] {
    for (const std::string& text : summaries)
      if (text.starts_with(std::string("已完成1次\"") + kCellar)) return true;
    return false;
  };
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return lap_summary() && status->text().toStdString().starts_with(running); },
                         std::chrono::seconds(60)))
      << status->text().toStdString();

  // The first chest showed before the first lap summary did.
  const auto first_figures = std::find_if(summaries.begin(), summaries.end(), [](const std::string& text) {
    return text.find(std::string("\"") + kCellar + "\"的第一轮进行中.\n累计开箱1次,") != std::string::npos;
  });
  ASSERT_NE(first_figures, summaries.end()) << ::testing::PrintToString(summaries);
  EXPECT_TRUE(std::find_if(summaries.begin(), first_figures, [](const std::string& text) {
                return text.starts_with("已完成");
              }) == first_figures);

  panel->findChild<QPushButton*>("start_stop_btn")->click();
  EXPECT_TRUE(ProcessEventsUntil([&] { return status->text().startsWith("未连接\n已停止 · 共运行 "); },
                                 std::chrono::seconds(60)))
      << status->text().toStdString();
}

}  // namespace
