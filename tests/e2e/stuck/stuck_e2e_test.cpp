// The real program on a game that gets stuck, in real time: `tarnell
// --headless` through Debian's adb server rests at the inn after a stay in
// the shrine, but the tap on the inn leads to a blank screen. The search for
// "OK" runs out of looks, the program keeps the screen it saw and a dump of
// the last captures and log lines, relaunches the game, and the rest at the
// inn then goes through.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>

#include "tests/support/headless_farm_test.h"
#include "tests/support/png_size.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class StuckEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    // The party starts in the shrine: its warden's battle makes the first arrival in town a rest.
    const std::string faults = FaultScript("nowhere screen 1 on=inn\n");
    ASSERT_EQ(farm_->MakeEmulator(
                  {"--seed", "3", "--encounters", "0", "--start", "ashenShrine", "--faults", faults}),
              "");
    auto settings = farm_->Settings();
    settings["_FARMTARGET_TEXT"] = "灰烬神殿(模拟)";
    settings["_FARMTARGET"] = "ashenShrine";
    settings["_SKIPCOMBATRECOVER"] = true;
    ASSERT_TRUE(farm_->Start(settings));
  }
};

TEST_F(StuckEndToEnd, RelaunchesTheGameWhenTheInnNeverShowsItsConfirmation) {
  // Names and lists of names as the log prints them, on the way.
  const auto found = WaitForLines({"搜索shrineAltar...", "找到了 shrineAltar! ["}, 120s);
  ASSERT_NE(found, std::string::npos);
  const auto battle = WaitForLines(
      {"当前施法序列:{'shrineWarden': ['SAoLABADIOS', 'LAHALITO', 'defend']}",
       "使用技能spellskill/SAoLABADIOS, 施法序列特征: shrineWarden:['SAoLABADIOS', 'LAHALITO', 'defend']"},
      120s, found);
  ASSERT_NE(battle, std::string::npos);

  const auto stuck =
      WaitForLines({"休息时间到!", "20次截图依旧没有找到目标OK, 疑似卡死. 重启游戏."}, 180s, battle);
  ASSERT_NE(stuck, std::string::npos);
  const auto relaunched = WaitForLog("Kelvane, 启动!", 60s, stuck);
  ASSERT_NE(relaunched, std::string::npos) << Log();
  const std::string restart = Log().substr(stuck, relaunched - stuck);
  std::smatch saved;
  ASSERT_TRUE(
      std::regex_search(restart, saved, std::regex(R"(重启前截图已保存在(logs/[0-9]{8}_[0-9]{6}\.png)中\.)")))
      << restart;
  EXPECT_EQ(PngSize(farm_->work() / saved[1].str()), std::make_pair(900, 1600));
  // Beside it, the dump of the last five captures and the log that led there.
  std::smatch dumped;
  ASSERT_TRUE(std::regex_search(
      restart, dumped, std::regex(R"(故障现场已保存在(logs/dump_[0-9]{8}_[0-9]{6})中: 最近5张截图和)")))
      << restart;
  const auto dump = farm_->work() / dumped[1].str();
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(PngSize(dump / ("capture_" + std::to_string(i) + ".png")), std::make_pair(900, 1600)) << i;
  std::ifstream tail(dump / "log_tail.txt");
  const std::string tail_text((std::istreambuf_iterator<char>(tail)), std::istreambuf_iterator<char>());
  EXPECT_NE(tail_text.find("20次截图依旧没有找到目标OK, 疑似卡死. 重启游戏."), std::string::npos)
      << tail_text;
  // The inn's second visit shows its rooms: the rest goes through and the lap goes on.
  ASSERT_NE(WaitForLines({"任务进度重置中...", "当前状态: State.EoT"}, 120s, relaunched), std::string::npos);
  EXPECT_TRUE(farm_->Running());

  const std::string game = farm_->EndSimulatedGame();
  EXPECT_NE(game.find("tarnell-sim: fault nowhere"), std::string::npos) << game;
  // A relaunch counts only when the start finds the game stopped: both commands arrived.
  EXPECT_NE(game.find(" 1 rests, "), std::string::npos) << game;
  EXPECT_NE(game.find(" 1 relaunches, "), std::string::npos) << game;

  EXPECT_EQ(Log().find("脚本因异常停止"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace
