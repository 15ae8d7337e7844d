// Watching the walk after a map tap: the ends a stop and a view that never
// settles give it.
#include <gtest/gtest.h>

#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::tests;

namespace {

using Screen = std::vector<std::string>;

// A dungeon view that changes at every capture, as a party walking on does.
void NeverSettles(FrameRig& rig, int stop_at_capture) {
  rig.screen->Show({"dungFlag"});
  rig.screen->OnCapture([&rig, stop_at_capture](int n) {
    rig.screen->Show(n % 2 ? Screen{"blackScreen", "dungFlag"} : Screen{"dungFlag"});
    if (n == stop_at_capture) rig.setting->run.forcestoping->Set();
  });
}

TEST(WatchingTheWalk, AViewThatNeverSettlesGoesToIdentificationAfterThreeMinutes) {
  FrameRig rig;
  NeverSettles(rig, 300);  // the stop only ends a watch that would otherwise go on for ever
  EXPECT_EQ(rig.run->StateMoving_CheckFrozen(), std::nullopt);
  EXPECT_GT(rig.Elapsed(), 180);
  EXPECT_LE(rig.Elapsed(), 183);
  EXPECT_EQ(rig.Lines().back(), "移动时间过长. 进行状态检查...");
}

TEST(WatchingTheWalk, AStopEndsItAtTheNextTurn) {
  const struct {
    int stop_at_capture;  // 0: asked before the watch begins
    double elapsed;
    const char* line;
  } cases[] = {
      {0, 0, "收到停止请求, 不再观察移动."},
      {4, 12, "已退出移动状态. 当前状态: DungeonState.Quit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop_at_capture);
    FrameRig rig;
    NeverSettles(rig, c.stop_at_capture);
    if (c.stop_at_capture == 0) rig.setting->run.forcestoping->Set();
    EXPECT_EQ(rig.run->StateMoving_CheckFrozen(), DungeonState::Quit);
    EXPECT_DOUBLE_EQ(rig.Elapsed(), c.elapsed);
    EXPECT_EQ(rig.screen->Captures(), c.stop_at_capture);
    EXPECT_EQ(rig.Lines().back(), c.line);
  }
}

}  // namespace
