// Serving targets on the simulated map: finding, walking, the done-tests and
// the wait at a place.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "tests/kit/sim_stay_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

void OpenMap(SimStay& stay) {
  stay.run->device().Press(Position{777, 150});
  stay.run->device().Sleep(1);
  ASSERT_EQ(stay.game->ScreenName(), "map");
}

TEST(MapSearch, APositionTargetIsJudgedOnTheMapAfterItsPan) {
  SimStay stay(Quiet("mossyCellar"));
  TimedLog log(stay.clock);
  const TargetInfo position = stay.Targets()[1];
  ASSERT_EQ(position.swipeDir.size(), 1u);
  OpenMap(stay);
  EXPECT_EQ(stay.run->StateMap_FindSwipeClick(position), (Position{455, 705}));

  const auto messages = log.Messages();
  const auto pan =
      std::ranges::find_if(messages, [](const std::string& m) { return m.starts_with("拖动地图:"); });
  const auto judged = std::ranges::find(messages, "当前目标: 地点[455, 705]");
  ASSERT_NE(pan, messages.end());
  ASSERT_NE(judged, messages.end());
  EXPECT_LT(pan, judged);

  // Walked there, the same target is done and removed.
  std::vector<TargetInfo> targets = {position};
  EXPECT_EQ(stay.run->StateSearch(stay.Now(), targets), std::nullopt);
  OpenMap(stay);
  EXPECT_EQ(stay.run->StateSearch(stay.Now(), targets), DungeonState::Map);
  EXPECT_TRUE(targets.empty());
  EXPECT_EQ(log.Count("已经抵达目标地点或目标楼层."), 1);
}

TEST(MapSearch, AChestTargetNotFoundIsRemovedWithTheTwoLineMessage) {
  SimStay stay(Quiet("mossyCellar"));
  TimedLog log(stay.clock);
  OpenMap(stay);
  TargetInfo chest = stay.Targets()[0];
  chest.roi = RegionList{{0, 0, 10, 10}};  // a window too small for any chest
  std::vector<TargetInfo> targets = {chest, stay.Targets()[1]};
  EXPECT_EQ(stay.run->StateSearch(stay.Now(), targets), DungeonState::Map);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets.front().target, "position");
  EXPECT_EQ(log.Count("没有找到宝箱.\n停止检索宝箱."), 1);
}

TEST(MapSearch, ATemplateTargetStaysWhenNotFoundAndTheClosedMapIsReported) {
  SimStay stay(Quiet("mossyCellar"));
  TimedLog log(stay.clock);
  const TargetInfo altar{"shrineAltar", {std::nullopt}, {}, false};
  try {
    stay.run->StateMap_FindSwipeClick(altar);
    ADD_FAILURE() << "the dungeon view is no map";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "地图不可用.");
  }
  OpenMap(stay);
  std::vector<TargetInfo> targets = {altar};
  EXPECT_EQ(stay.run->StateSearch(stay.Now(), targets), DungeonState::Map);
  EXPECT_EQ(targets.size(), 1u);
  EXPECT_EQ(log.Count("未找到目标shrineAltar."), 1);
}

// The wait counts from the start of the stay: the place is done at 60 s
// into the stay, however late the party arrived.
TEST(MapSearch, TheWaitAtAPlaceCountsFromTheStartOfTheStay) {
  SimStay stay(Quiet("ashenShrine"), "ashenShrine");
  stay.run->quest().dungwaittimeout = 60;
  TimedLog log(stay.clock);
  const double start = stay.Now();
  std::vector<TargetInfo> targets = stay.Targets();
  stay.run->StateDungeon(targets);

  const auto done = log.TimeOf("等得够久了. 目标地点完成.");
  ASSERT_TRUE(done.has_value());
  EXPECT_GT(*done - start, 60);
  EXPECT_LT(*done - start, 62);
  // The altar has no region list: found, it is dragged towards the centre and looked for again.
  EXPECT_FALSE(log.StartingWith("拖动: ").empty());
}

// The wait looks about once a second, not in captures back to back, and a
// stop ends it at the next look.
TEST(MapSearch, TheWaitAtAPlaceLooksOnceASecondUntilAStop) {
  SimStay stay(Quiet("ashenShrine"), "ashenShrine");
  stay.run->quest().dungwaittimeout = 600;
  TimedLog log(stay.clock);
  StopWhenLogged stop(stay.config->run.forcestoping, "还需要等待", 5);
  std::vector<TargetInfo> targets = stay.Targets();
  const std::size_t before = targets.size();
  stay.run->StateDungeon(targets);

  std::vector<double> looks;
  std::optional<double> ended;
  for (const TimedLog::Line& line : log.Lines()) {
    if (line.message.starts_with("还需要等待")) looks.push_back(line.time);
    if (line.message == "收到停止请求, 不再等待.") ended = line.time;
  }
  ASSERT_EQ(looks.size(), 5u);
  for (std::size_t i = 1; i < looks.size(); ++i) {
    EXPECT_GE(looks[i] - looks[i - 1], 1) << i;
    EXPECT_LE(looks[i] - looks[i - 1], 1.5) << i;
  }
  ASSERT_TRUE(ended.has_value());
  EXPECT_LE(*ended - looks.back(), 1.5);
  EXPECT_EQ(log.Count("即将停止脚本..."), 1);
  EXPECT_EQ(targets.size(), before);  // the altar waited at is still to be served
}

}  // namespace
