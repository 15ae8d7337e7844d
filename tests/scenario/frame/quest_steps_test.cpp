// The shared pieces of the scripted quests.
#include <gtest/gtest.h>

#include "engine/quests/shared_sequences.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::tests;

namespace {

TEST(QuestLapSummary, ReportsTheLapThatEndedWhenTheNextBegins) {
  FrameRig rig;
  QuestSteps q(*rig.run);
  // The first call has no lap behind it: it starts the clock and sets the count to 1 without a
  // line.
  QuestLapSummary(q, "三牛");
  EXPECT_EQ(rig.setting->run.counterdung, 1);
  EXPECT_TRUE(rig.Lines().empty());

  rig.setting->run.counterchest = 2;
  rig.setting->run.countercombat = 3;
  // The odd 0.004 s shows that only the text is rounded: the lines say 75.5 and 135.5, while the
  // stored total stays 135.504.
  rig.clock->Sleep(75.504);
  QuestLapSummary(q, "三牛");
  rig.clock->Sleep(60);
  QuestLapSummary(q, "三牛");
  EXPECT_EQ(rig.Lines(), (std::vector<std::string>{
                             "第1次三牛完成. 本次用时:75.5秒. 累计开箱子2, 累计战斗3, 累计用时75.5秒.",
                             "第2次三牛完成. 本次用时:60.0秒. 累计开箱子2, 累计战斗3, 累计用时135.5秒.",
                         }));
  // Three calls begin three laps but report only the two that ended.
  EXPECT_EQ(rig.setting->run.counterdung, 3);
  // Virtual time near 1.7e9 s keeps about seven decimals.
  EXPECT_NEAR(rig.setting->run.totaltime, 135.504, 1e-6);
}

}  // namespace
