// The real program farming the simulated game in real time: `tarnell
// --headless` against tarnell-sim through Debian's adb server farms laps with
// the summaries they earned; the game dies mid-lap, the link is repaired, the
// launcher starts the game again, and farming goes on.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

constexpr char kTarget[] = "苔藓地窖(模拟)";
// The simulated cellar holds two chests on its first floor.
constexpr int kChestsPerLap = 2;

struct Summary {
  double total = 0, lap = 0;
  int chests = 0;
  double seconds_per_chest = 0;
};

// The figures of the summary that counts `laps` completed laps, read from the log.
std::optional<Summary> FindSummary(const std::string& log, int laps) {
  const std::string head = "已完成" + std::to_string(laps) + "次\"" + kTarget + "\"地下城.\n";
  const auto at = log.find(head);
  if (at == std::string::npos) return std::nullopt;
  const std::string rest = log.substr(at + head.size());
  static const std::regex times(R"(^总计([0-9.]+)秒\.上次用时:([0-9.]+)秒\.\n)");
  static const std::regex chests(R"(^箱子效率([0-9.]+)秒/箱\.\n累计开箱([0-9]+)次,)");
  std::smatch m;
  if (!std::regex_search(rest, m, times)) return std::nullopt;
  Summary s{std::stod(m[1]), std::stod(m[2])};
  const std::string after = m.suffix();
  if (std::regex_search(after, m, chests)) {
    s.seconds_per_chest = std::stod(m[1]);
    s.chests = std::stoi(m[2]);
  }
  return s;
}

class FarmEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(farm_->MakeEmulator({"--seed", "11", "--encounters", "0.01"}), "");
    auto settings = farm_->Settings();
    settings["_SKIPCOMBATRECOVER"] = true;
    settings["_SKIPCHESTRECOVER"] = true;
    settings["_SPELLSKILLCONFIG"] = {"KANTIOS", "LAHALITO", "FPS"};
    ASSERT_TRUE(farm_->Start(settings));
  }

  std::size_t WaitForSummary(int laps, std::chrono::seconds limit) const {
    return WaitForLog("已完成" + std::to_string(laps) + "次\"" + kTarget + "\"地下城.", limit);
  }
};

TEST_F(FarmEndToEnd, FarmsLapsAndCarriesOnAfterTheGameDiesMidLap) {
  ASSERT_NE(WaitForSummary(1, 300s), std::string::npos) << Log();
  ASSERT_NE(WaitForSummary(2, 300s), std::string::npos) << Log();
  // The summary lines are written with the record; wait for the third lap's start.
  const auto third_lap = WaitForLog("当前状态: State.EoT", 60s, WaitForSummary(2, 1s));
  ASSERT_NE(third_lap, std::string::npos) << Log();

  const std::string log = Log();
  const auto first = FindSummary(log, 1), second = FindSummary(log, 2);
  ASSERT_TRUE(first && second) << log;
  EXPECT_DOUBLE_EQ(first->total, first->lap);
  EXPECT_NEAR(second->total, first->total + second->lap, 0.011);
  EXPECT_EQ(first->chests, kChestsPerLap);
  EXPECT_EQ(second->chests, 2 * kChestsPerLap);
  EXPECT_NEAR(second->seconds_per_chest, second->total / second->chests, 0.006);

  // Into the third lap: the game dies; the link is repaired and the launcher starts it again.
  ASSERT_NE(WaitForLog("当前状态(地下城)", 60s, third_lap), std::string::npos) << Log();
  ASSERT_TRUE(farm_->KillSimulatedGame());
  const auto relaunched = WaitForLog("模拟器(应该)启动完毕.", 120s, third_lap);
  ASSERT_NE(relaunched, std::string::npos) << Log();
  // The game comes back in town: the broken lap ends at the inn and the next one begins.
  ASSERT_NE(WaitForSummary(3, 120s), std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态: State.EoT", 60s, relaunched), std::string::npos) << Log();
  EXPECT_TRUE(farm_->Running());
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace
