/*
 * Restarts the game against a scripted screen and a virtual clock, then checks what the restart
 * leaves behind: shell commands, saved files, log lines and the run's counters. The tests build a
 * fresh rig, set the run's fields and call restartGame, which ends by throwing RestartSignal, so
 * the checks read the rig after the throw. The landscape test gets there through ScreenShot
 * instead, where the signal does not come out and the caller still receives a frame.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "common/local_time.h"
#include "common/run_signals.h"
#include "engine/game_package.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;

// The default format is that of a screenshot's file name; the dump folder passes its own. Names
// are exact to the second, so they match only when made from the same virtual second as the
// restart's.
std::string LocalName(double seconds, const char* format = "%Y%m%d_%H%M%S.png") {
  return FormatLocalTime(SystemTimeOf(seconds), format);
}

TEST(RestartGame, ScreenshotStopStartWaitsThenTheSignal) {
  FrameRig rig;
  rig.setting->run.combatspd = true;
  rig.setting->run.time_chest = 5;
  rig.setting->run.time_combat = 6;
  rig.screen->Show({"Inn"});
  // Both names must be taken before the call: the restart moves the clock on by 12 s, and a name
  // made afterwards would not match.
  const std::string name = LocalName(rig.clock->Now());
  const fs::path dump = fs::path("logs") / LocalName(rig.clock->Now(), "dump_%Y%m%d_%H%M%S");

  EXPECT_THROW(rig.run->restartGame(), RestartSignal);

  const fs::path shot = fs::path("logs") / name;
  ASSERT_TRUE(fs::exists(rig.folder.path() / shot));
  const cv::Mat saved = cv::imread((rig.folder.path() / shot).string());
  // PNG is lossless, so the largest difference over all pixels and channels must be exactly 0.
  EXPECT_EQ(cv::norm(saved, ScriptedScreen::Compose({"Inn"}), cv::NORM_INF), 0);

  const std::string package = kGamePackage;
  const auto commands = rig.screen->Commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].command, "cmd package resolve-activity --brief " + package);
  EXPECT_EQ(commands[1].command, "am force-stop " + package);
  EXPECT_EQ(commands[2].command, "am start -n " + package + "/.MainActivity");
  EXPECT_DOUBLE_EQ(commands[2].time - commands[1].time, 2);
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 12);
  // The screenshot is also the one capture of the run's dump.
  ASSERT_TRUE(fs::exists(rig.folder.path() / dump / "capture_1.png"));
  EXPECT_FALSE(fs::exists(rig.folder.path() / dump / "capture_2.png"));
  const auto lines = rig.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "重启前截图已保存在" + shot.string() + "中.");
  EXPECT_TRUE(lines[1].starts_with("故障现场已保存在" + dump.string() + "中: 最近1张截图和")) << lines[1];
  EXPECT_EQ(lines[2], "Kelvane, 启动!");

  // A completed relaunch clears the battle flag and both timers, set to true, 5 and 6 above.
  EXPECT_FALSE(rig.setting->run.combatspd);
  EXPECT_EQ(rig.setting->run.time_chest, 0);
  EXPECT_EQ(rig.setting->run.time_combat, 0);
}

TEST(RestartGame, SkippedScreenshotWritesNoFile) {
  FrameRig rig;
  EXPECT_THROW(rig.run->restartGame(true), RestartSignal);
  // The folder may be missing or empty. The existence check comes first because is_empty throws on
  // a missing path.
  EXPECT_FALSE(fs::exists(rig.folder.path() / "logs") && !fs::is_empty(rig.folder.path() / "logs"));
  EXPECT_EQ(rig.Lines().front(), "因为外部设置, 跳过了重启前截图.");
  EXPECT_EQ(rig.screen->Captures(), 0);
}

TEST(RestartGame, RetryLimitGrowsByFiveUpToFifty) {
  // The new limit is min(before + 5, 50): 44 gives 49, 48 would give 53 and is held at 50, and 50
  // stays.
  const std::pair<int, int> cases[] = {{20, 25}, {44, 49}, {48, 50}, {50, 50}};
  for (const auto& [before, after] : cases) {
    FrameRig rig;
    rig.setting->run.maxretrylimit = before;
    EXPECT_THROW(rig.run->restartGame(true), RestartSignal);
    EXPECT_EQ(rig.setting->run.maxretrylimit, after) << before;
  }
}

TEST(RestartGame, LandscapeCaptureRestartsWithoutScreenshotAndCaptureGoesOn) {
  FrameRig rig;
  rig.screen->Show({"Inn"});
  rig.screen->ShowShapeFor({1600, 900}, 1);
  const cv::Mat frame = rig.run->device().ScreenShot();
  EXPECT_EQ(frame.rows, 1600);
  EXPECT_EQ(rig.screen->CommandsStartingWith("am start -n ").size(), 1u);
  // One restart adds 5, so 25 also shows that no second restart took place.
  EXPECT_EQ(rig.setting->run.maxretrylimit, 25);
  const auto lines = rig.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "因为外部设置, 跳过了重启前截图."), lines.end());
}

TEST(RestartGame, NoLaunchComponentLeavesTheGameRunningAndItsBookkeepingAsItWas) {
  FrameRig rig;
  rig.setting->run.combatspd = true;
  rig.setting->run.maxretrylimit = 30;
  rig.setting->run.time_chest = 5;
  rig.setting->run.time_combat = 6;
  // Only the resolve command fails. A stop or start sent in spite of that would still go through
  // and be seen by the checks below.
  rig.screen->OnCommand([](const std::string& command) {
    if (command.starts_with("cmd package")) throw DeviceError(DeviceErrorKind::Timeout, "device gone");
  });
  // Every resolve times out and reconnects, so it never answers.
  EXPECT_THROW(rig.run->restartGame(true), RestartSignal);
  EXPECT_TRUE(rig.screen->CommandsStartingWith("am force-stop").empty());
  EXPECT_TRUE(rig.screen->CommandsStartingWith("am start").empty());
  EXPECT_EQ(rig.Lines(LogLevel::Error).back(),
            std::string("无法获取游戏") + kGamePackage + "的启动组件, 本次未重启游戏.");
  // The game was not relaunched: its chest and battle are still overdue.
  EXPECT_TRUE(rig.setting->run.combatspd);
  EXPECT_EQ(rig.setting->run.maxretrylimit, 30);
  EXPECT_EQ(rig.setting->run.time_chest, 5);
  EXPECT_EQ(rig.setting->run.time_combat, 6);
}

}  // namespace
