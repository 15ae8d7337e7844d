// Two farms on one PC: two headless programs, each in its own folder with its
// own config.json, logs and history, against two simulated emulators through
// one adb server. The server is killed mid-farm; each program reconnects by
// itself and completes its laps, and neither ends the other's emulator.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/kit/headless_farm.h"
#include "tests/kit/loopback_only.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

std::size_t WaitForSummary(const HeadlessFarm& farm, int laps, std::chrono::seconds limit,
                           std::size_t from = 0) {
  return farm.WaitForLog("已完成" + std::to_string(laps) + "次\"苔藓地窖(模拟)\"地下城.", limit, from);
}

TEST(TwoFarmsEndToEnd, BothFarmThroughOneAdbServerAndGoOnAfterItIsKilled) {
  if (!InLoopbackOnlyNamespace()) GTEST_SKIP() << "no network namespace with loopback only can be made here";
  auto adb = std::make_shared<AdbServerEnvironment>();
  HeadlessFarm first(adb, "first", HeadlessFarm::kPort), second(adb, "second", 16416);
  for (HeadlessFarm* farm : {&first, &second}) {
    ASSERT_EQ(farm->MakeEmulator({"--seed", "11", "--encounters", "0.01"}), "");
    auto settings = farm->Settings();
    settings["_SKIPCOMBATRECOVER"] = true;
    settings["_SKIPCHESTRECOVER"] = true;
    settings["_SPELLSKILLCONFIG"] = {"KANTIOS", "LAHALITO", "FPS"};
    ASSERT_TRUE(farm->Start(settings));
  }
  ASSERT_NE(WaitForSummary(first, 1, 300s), std::string::npos) << first.Log();
  ASSERT_NE(WaitForSummary(second, 1, 300s), std::string::npos) << second.Log();
  const auto first_game = first.SimulatedGamePid(), second_game = second.SimulatedGamePid();

  // The first program meets a killed adb server in the middle of its next lap.
  ASSERT_NE(first.WaitForLog("当前状态(地下城)", 120s, WaitForSummary(first, 1, 1s)), std::string::npos);
  const auto server = first.AdbServerPid();
  ASSERT_TRUE(server);
  ASSERT_EQ(::kill(*server, SIGKILL), 0);
  const std::size_t killed_at[] = {first.Log().size(), second.Log().size()};

  for (const auto& [farm, from] : {std::pair{&first, killed_at[0]}, std::pair{&second, killed_at[1]}}) {
    ASSERT_NE(farm->WaitForLog("ADB服务重启成功，设备重新连接", 180s, from), std::string::npos)
        << farm->Log();
    ASSERT_NE(WaitForSummary(*farm, 2, 300s), std::string::npos) << farm->Log();
    EXPECT_TRUE(farm->Running());
    EXPECT_TRUE(std::filesystem::exists(farm->work() / "config.json"));
  }
  // A game ends only by its own program's kill sequence: neither ended the other's.
  for (const auto& [farm, game, from] :
       {std::tuple{&first, first_game, killed_at[0]}, std::tuple{&second, second_game, killed_at[1]}}) {
    if (farm->Log().find("正在检查并关闭已运行的模拟器实例", from) == std::string::npos) {
      EXPECT_EQ(farm->SimulatedGamePid(), game) << farm->Log();
    }
  }
  EXPECT_NE(first.LogFile(), second.LogFile());
}

}  // namespace
