/*
 * Provokes failures on a scripted screen and reads back from disk the dump folders they leave
 * under logs/. Two tests go through restartGame(), which throws RestartSignal once the dump is
 * written; the third lets Farm() end on a device error. Each then lists the folders with Dumps()
 * and checks captures, log tail or folder names. The tests lean on the folder names sorting by
 * time, so that the last name is the newest dump.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "common/log.h"
#include "common/run_signals.h"
#include "engine/script.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;

// The dump folders in logs/, by name.
std::vector<std::string> Dumps(const FrameRig& rig) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed in, a logs folder that does not exist yet gives an empty list
  // instead of an exception.
  for (const auto& entry : fs::directory_iterator(rig.folder.path() / "logs", ec))
    if (entry.is_directory() && entry.path().filename().string().starts_with("dump_"))
      names.push_back(entry.path().filename().string());
  // Directory order is unspecified. The names hold date and time in fixed-width digits, so sorting
  // by name puts the oldest dump first.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TextLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The files of a dump folder, by name.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ErrorDump, ARestartKeepsTheLastFiveCapturesOldestFirstAndTheLastTwoHundredLogLines) {
  FrameRig rig;
  const std::vector<std::string> screens = {"Inn",          "EdgeOfTown", "dungFlag", "chestFlag",
                                            "combatActive", "OK",         "RiseAgain"};
  // Stops one short of the end: six screens are captured here, and the seventh is left for
  // restartGame() to capture itself.
  for (std::size_t i = 0; i + 1 < screens.size(); ++i) {
    rig.screen->Show({screens[i]});
    ASSERT_FALSE(rig.run->device().ScreenShot().empty());
  }
  // More lines than the tail of 200 can hold, so the first ones must drop out while the last,
  // number 249, stays.
  for (int i = 0; i < 250; ++i) LOG_DEBUG(fmt::format("填充行{}", i));
  // The pre-restart screenshot is the seventh capture, and the newest of the dump.
  rig.screen->Show({screens.back()});

  EXPECT_THROW(rig.run->restartGame(), RestartSignal);

  const auto dumps = Dumps(rig);
  ASSERT_EQ(dumps.size(), 1u);
  const fs::path dump = rig.folder.path() / "logs" / dumps[0];
  EXPECT_TRUE(std::regex_match(dumps[0], std::regex(R"(dump_[0-9]{8}_[0-9]{6})"))) << dumps[0];
  EXPECT_EQ(FilesIn(dump), (std::set<std::string>{"capture_1.png", "capture_2.png", "capture_3.png",
                                                  "capture_4.png", "capture_5.png", "log_tail.txt"}));
  for (int i = 0; i < 5; ++i) {
    const cv::Mat saved = cv::imread((dump / fmt::format("capture_{}.png", i + 1)).string());
    ASSERT_FALSE(saved.empty()) << i;
    // The last five of seven captures are screens 2 to 6, so capture_1.png must show "dungFlag"
    // and capture_5.png "RiseAgain". A maximum difference of 0 means that every pixel is equal.
    EXPECT_EQ(cv::norm(saved, ScriptedScreen::Compose({screens[i + 2]}), cv::NORM_INF), 0) << screens[i + 2];
  }

  const auto tail = TextLines(dump / "log_tail.txt");
  ASSERT_EQ(tail.size(), 200u);
  const std::regex file_layout(
      R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} - (DEBUG|INFO|ERROR) - \[.+:.+:[0-9]+\] - .*)");
  // The whole line has to match, so a line without its own time, level and source prefix would
  // fail here.
  for (const std::string& line : tail) EXPECT_TRUE(std::regex_match(line, file_layout)) << line;
  // The newest line is the last one logged before the dump.
  EXPECT_TRUE(std::regex_search(
      tail.back(),
      std::regex(
          R"( - INFO - \[restart_game:SavePreRestartScreenshot:[0-9]+\] - 重启前截图已保存在logs/[0-9_]+\.png中\.$)")))
      << tail.back();
  EXPECT_EQ(std::count_if(tail.begin(), tail.end(),
                          [](const std::string& l) { return l.ends_with("] - 填充行249"); }),
            1);
  EXPECT_EQ(std::count_if(tail.begin(), tail.end(),
                          [](const std::string& l) { return l.ends_with("] - 填充行0"); }),
            0);

  // The user reads where it went in the log, between the screenshot and the relaunch.
  const auto lines = rig.Lines();
  // The 250 DEBUG lines were logged too, so this count holds only because Lines() leaves them out.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "故障现场已保存在logs/" + dumps[0] + "中: 最近5张截图和200行日志.");
  EXPECT_EQ(lines[2], "Kelvane, 启动!");
}

TEST(ErrorDump, TheEleventhDumpRemovesTheOldest) {
  FrameRig rig;
  rig.screen->Show({"Inn"});
  std::vector<std::string> made;
  for (int i = 0; i < 11; ++i) {
    // Laps between the relaunches: eleven in a row without one would stop the run.
    rig.run->LapDone("一圈完成.");
    EXPECT_THROW(rig.run->restartGame(), RestartSignal);
    const auto now = Dumps(rig);
    // The count grows with each dump up to ten: after the tenth (i = 9) and the eleventh (i = 10)
    // it is 10 both times.
    ASSERT_EQ(now.size(), std::min(i + 1, 10)) << i;
    made.push_back(now.back());
  }
  // Names go down to the second only, so this requires that no two dumps share one, even when made
  // in quick succession.
  EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 11u);
  // All but the first made must remain, which shows that the oldest is removed and not just any
  // one.
  EXPECT_EQ(Dumps(rig), std::vector<std::string>(made.begin() + 1, made.end()));
}

TEST(ErrorDump, ARunEndedByAFailureDumpsItsLastCapturesWithTheErrorLine) {
  FrameRig rig;
  int callbacks = 0;
  rig.setting->options.farmtarget = "mossyCellar";
  rig.setting->run.finishingcallback = [&] { ++callbacks; };
  rig.screen->Show({"Inn"});
  // Captures still work and only input commands fail, so the run has at least one picture to dump
  // when it breaks.
  rig.screen->OnCommand([](const std::string& command) {
    if (command.starts_with("input ")) throw std::runtime_error("网线断了");
  });

  rig.run->Farm();

  EXPECT_EQ(callbacks, 1);
  const auto dumps = Dumps(rig);
  ASSERT_EQ(dumps.size(), 1u);
  const fs::path dump = rig.folder.path() / "logs" / dumps[0];
  EXPECT_TRUE(FilesIn(dump).contains("capture_1.png"));
  const auto tail = TextLines(dump / "log_tail.txt");
  ASSERT_FALSE(tail.empty());
  // The error line closes the tail, so it is logged before the dump is written; the line naming
  // the dump folder follows and is not in the tail.
  EXPECT_TRUE(tail.back().ends_with("] - 错误: 脚本因异常停止: 网线断了")) << tail.back();
  // Stops before the number of captures, since how many were taken before the failure is not fixed
  // by this test.
  EXPECT_TRUE(rig.Lines().back().starts_with("故障现场已保存在logs/" + dumps[0] + "中: 最近"))
      << rig.Lines().back();
}

}  // namespace
