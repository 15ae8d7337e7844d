// The real program on the simulated game, in real time: `tarnell --headless`
// through Debian's adb server identifies the town and walks into the dungeon;
// a landscape frame makes it restart the game, and the run goes on. After the
// first chest the camp leads to a blank screen: the search for the camp's
// screens runs out of looks and names them all, the game is restarted, and
// the stay goes on.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class FrameEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    // The 12th capture comes after the town is identified, on the way into the dungeon or in it.
    const std::string faults = FaultScript("landscape capture 12\nnowhere screen 1 on=camp\n");
    ASSERT_EQ(farm_->MakeEmulator({"--seed", "5", "--encounters", "0", "--faults", faults}), "");
    auto settings = farm_->Settings();
    settings["_SYSTEMAUTOCOMBAT"] = true;
    ASSERT_TRUE(farm_->Start(settings));
  }
};

TEST_F(FrameEndToEnd, IdentifiesTheTownWalksIntoTheDungeonAndSurvivesALandscapeFrameAndAStuckCamp) {
  const auto town = WaitForLog("下一状态: State.Inn", 120s);
  ASSERT_NE(town, std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态: State.Dungeon", 120s, town), std::string::npos) << Log();
  // The capture that met the landscape frame goes on, and so does the run.
  const auto landscape =
      WaitForLines({"截图尺寸错误: 当前(900, 1600, 3), 为横屏.", "因为外部设置, 跳过了重启前截图.",
                    "Kelvane, 启动!", "状态机检查中...(第1次)", "当前状态"},
                   120s, town);
  ASSERT_NE(landscape, std::string::npos);

  // The landscape frame's restart made the searches five looks more patient.
  const auto camp = WaitForLines(
      {"由于面板配置, 进行开启宝箱后恢复.",
       "25次截图依旧没有找到目标['trait', 'combatActive', 'chestFlag', 'combatClose'], 疑似卡死. 重启游戏.",
       "Kelvane, 启动!", "任务进度重置中...", "当前状态(地下城)"},
      240s, landscape);
  ASSERT_NE(camp, std::string::npos);
  EXPECT_TRUE(farm_->Running());
  EXPECT_EQ(Log().find("脚本因异常停止"), std::string::npos) << Log();
  // Nothing ended the run: no line of the worker's top level. (A search the
  // landscape frame's restart cut short says "错误" too, at INFO.)
  EXPECT_FALSE(std::regex_search(Log(), std::regex(R"( - ERROR - \[[^\]]*\] - 错误: )"))) << Log();
}

}  // namespace
