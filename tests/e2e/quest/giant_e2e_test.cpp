// The real program farms the giant of the fortress's seventh basement, in
// real time through Debian's adb server: two laps, each with the fight and
// the rest at the Inn that an interval of 0 asks for.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class GiantEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(StartGiantLaps());
  }
};

// The summary's seconds are rounded to two decimals and written without trailing zeros (130.2).
TEST_F(GiantEndToEnd, TwoLapsFightTheGiantAndRestAfterEach) {
  const auto laps = WaitForLines(
      {"发现了巨人.", "第1次巨人完成. 本次用时:", "发现了巨人.", "第2次巨人完成. 本次用时:"}, 300s);
  ASSERT_NE(laps, std::string::npos) << Log();
  EXPECT_TRUE(std::regex_search(
      Log(),
      std::regex(
          R"(第2次巨人完成\. 本次用时:[0-9]+\.[0-9]{1,2}秒\. 累计开箱子0, 累计战斗[0-9]+, 累计用时[0-9]+\.[0-9]{1,2}秒\.)")))
      << Log();
  EXPECT_EQ(Log().find("没发现巨人."), std::string::npos);
  EXPECT_TRUE(farm_->Running());

  const std::string game = farm_->EndSimulatedGame();
  std::smatch rests;
  ASSERT_TRUE(std::regex_search(game, rests, std::regex(R"(([0-9]+) rests)"))) << game;
  EXPECT_GE(std::stoi(rests[1]), 2) << game;
  EXPECT_EQ(Log().find("脚本因异常停止"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace
