// The real program's checks before a run, against tarnell-sim through
// Debian's adb server: a start that cannot work ends before the program
// reaches for the emulator, so the simulated game is never even launched.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/headless_farm_test.h"
#include "tests/support/program_copy.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

class StartChecksEndToEnd : public HeadlessFarmTest {
 protected:
  // Starts the program (or `binaries`' one) on the farm's settings with `changes`; how it ended.
  std::optional<ProgramEnd> RunToItsEnd(const nlohmann::ordered_json& changes,
                                        std::optional<FarmBinaries> binaries = std::nullopt) {
    if (binaries) farm_ = std::make_unique<HeadlessFarm>(*binaries);
    EXPECT_EQ(farm_->MakeEmulator({"--seed", "5"}), "");
    auto settings = farm_->Settings();
    settings.update(changes);
    EXPECT_TRUE(farm_->Start(settings));
    return farm_->WaitForEnd(60s);
  }
};

}  // namespace

TEST_F(StartChecksEndToEnd, AMissingInnTemplateEndsTheStartBeforeAnyTap) {
  if (IsSkipped()) return;
  // One adb server at a time; and the farm's folder goes with it.
  farm_.reset();
  const ProgramCopy copy(FarmBinaries::ThisBuild().program);
  std::filesystem::remove(copy.images() / "Inn.png");
  const auto end = RunToItsEnd(nlohmann::ordered_json::object(),
                               FarmBinaries{copy.program(), FarmBinaries::ThisBuild().sim});
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->signalled);
  EXPECT_NE(end->code, 0);
  EXPECT_NE(Log().find("] - 缺少运行必需的模板(或无法读取): Inn. 请用模板工具"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("启动任务"), std::string::npos) << Log();
  // The game was never started: no tap, no capture could reach it.
  EXPECT_FALSE(farm_->SimulatedGamePid());
}

TEST_F(StartChecksEndToEnd, AnEmptyEmulatorPathEndsTheStartWithOneLine) {
  if (IsSkipped()) return;
  const auto end = RunToItsEnd({{"_EMUPATH", ""}});
  ASSERT_TRUE(end);
  EXPECT_NE(end->code, 0);
  const std::string log = Log();
  const std::string line = "未设置模拟器: 请在面板中点击\"修改\"(无头模式: 配置文件的_EMUPATH)";
  const auto at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("adb程序序不存在"), std::string::npos) << log;
  EXPECT_FALSE(farm_->SimulatedGamePid());
}
