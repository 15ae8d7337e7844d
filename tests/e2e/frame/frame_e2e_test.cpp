// The real program on the simulated game, in real time: `tarnell --headless`
// through Debian's adb server identifies the town and walks into the dungeon;
// a landscape frame makes it restart the game, and the run goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "tests/support/headless_farm.h"
#include "tests/support/loopback_only.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class FrameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InLoopbackOnlyNamespace()) GTEST_SKIP() << "no network namespace with loopback only can be made here";
    farm_ = std::make_unique<HeadlessFarm>();
    // The 12th capture comes after the town is identified, on the way into the dungeon or in it.
    const auto faults = farm_->adb().folder() / "faults.txt";
    std::ofstream(faults) << "landscape capture 12\n";
    const std::string made =
        farm_->MakeEmulator({"--seed", "5", "--encounters", "0", "--faults", faults.string()});
    ASSERT_EQ(made, "");
    auto settings = farm_->Settings();
    settings["_SYSTEMAUTOCOMBAT"] = true;
    ASSERT_TRUE(farm_->Start(settings));
  }

  std::string Log() const { return farm_->Log(); }
  std::size_t WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from = 0) const {
    return farm_->WaitForLog(text, limit, from);
  }

  std::unique_ptr<HeadlessFarm> farm_;
};

TEST_F(FrameEndToEnd, IdentifiesTheTownWalksIntoTheDungeonAndSurvivesALandscapeFrame) {
  const auto town = WaitForLog("下一状态: State.Inn", 120s);
  ASSERT_NE(town, std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态: State.Dungeon", 120s, town), std::string::npos) << Log();
  const auto landscape = WaitForLog("截图尺寸错误: 当前(900, 1600, 3), 为横屏.", 120s, town);
  ASSERT_NE(landscape, std::string::npos) << Log();
  const auto skipped = WaitForLog("因为外部设置, 跳过了重启前截图.", 30s, landscape);
  ASSERT_NE(skipped, std::string::npos) << Log();
  const auto relaunched = WaitForLog("Kelvane, 启动!", 30s, skipped);
  ASSERT_NE(relaunched, std::string::npos) << Log();
  // The capture that met the landscape frame goes on, and so does the run.
  const auto identified = WaitForLog("状态机检查中...(第1次)", 120s, relaunched);
  ASSERT_NE(identified, std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态", 120s, identified), std::string::npos) << Log();
  EXPECT_TRUE(farm_->Running());
  // Nothing ended the run: no line of the worker's top level.
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace
