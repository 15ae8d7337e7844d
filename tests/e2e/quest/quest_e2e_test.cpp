// The real program hands a run over to the princess's gold, in real time:
// `tarnell --headless` farms the simulated shrine through Debian's adb
// server, the party is wiped out with no revival left, the game shows the
// cursed wheel's time leap, and the program switches the run to "7000G" and
// asks for the gold.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class QuestEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    // The shrine's warden is the first battle; it wipes the party out.
    const std::string faults = FaultScript("wipe battle 1\n");
    ASSERT_EQ(farm_->MakeEmulator({"--seed", "5", "--encounters", "0", "--start", "ashenShrine", "--revivals",
                                   "0", "--faults", faults}),
              "");
    auto settings = farm_->Settings();
    settings["_FARMTARGET_TEXT"] = "灰烬神殿(模拟)";
    settings["_FARMTARGET"] = "ashenShrine";
    settings["_SKIPCOMBATRECOVER"] = true;
    ASSERT_TRUE(farm_->Start(settings));
  }
};

TEST_F(QuestEndToEnd, AWipedPartyWithoutRevivalsTurnsTheRunToTheGoldAndALapIsDone) {
  const auto switched = WaitForLog("开始要钱...", 300s);
  ASSERT_NE(switched, std::string::npos) << Log();
  const auto lap = WaitForLines({"第一步: 开始诅咒之旅...", "第二步: 返回要塞...", "第三步: 前往王城...",
                                 "第四步: 给我!(伸手)", "第1次\"7000G\"完成. 该次花费时间"},
                                300s, switched);
  ASSERT_NE(lap, std::string::npos);
  EXPECT_TRUE(std::regex_search(
      Log().substr(lap - 100, 250),
      std::regex(R"(第1次"7000G"完成\. 该次花费时间[0-9]+\.[0-9]{2}, 每秒收益:[0-9]+\.[0-9]{2}Gps\.)")))
      << Log().substr(lap - 100, 250);
  EXPECT_TRUE(farm_->Running());

  const std::string game = farm_->EndSimulatedGame();
  EXPECT_NE(game.find("tarnell-sim: fault wipe"), std::string::npos) << game;
  EXPECT_NE(game.find(" 7000 gold, "), std::string::npos) << game;
  EXPECT_EQ(Log().find("脚本因异常停止"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace
