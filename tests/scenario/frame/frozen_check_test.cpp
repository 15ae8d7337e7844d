/*
 * Feeds flat grey images to the freeze check and a reason to the reset after a revival, and checks
 * verdicts, counters, taps and virtual time. The freeze window has no home in the run: it is moved
 * into each call and comes back with the verdict, so the tests must hand the returned window to
 * the next call.
 */
#include <gtest/gtest.h>

#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// 1600 rows by 900 columns with three equal channels, so two such images differ by the same amount
// at every pixel and the expected sum can be worked out by hand.
cv::Mat Flat(int value) { return cv::Mat(1600, 900, CV_8UC3, cv::Scalar::all(value)); }

TEST(GameFrozenCheck, OneVerdictEveryElevenCallsOverTenImages) {
  FrameRig rig;
  FreezeWindow window;
  std::vector<bool> verdicts;
  std::vector<std::size_t> sizes;
  for (int call = 1; call <= 12; ++call) {
    auto [next, frozen] = rig.run->GameFrozenCheck(std::move(window), Flat(100));
    window = std::move(next);
    verdicts.push_back(frozen);
    sizes.push_back(window.size());
  }
  // Only the tenth image brings a verdict. The eleventh still joins the window, which makes 11,
  // and the twelfth starts a new one of size 1.
  EXPECT_EQ(verdicts, (std::vector<bool>{false, false, false, false, false, false, false, false, false, true,
                                         false, false}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1}));
  const auto lines = rig.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "卡死检测截图"), 12);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "卡死检测结果: 0.00000"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "卡死检测耗时: 0.00000秒"), lines.end());
}

TEST(GameFrozenCheck, SmallChangesAddUpAndAreNotFrozen) {
  // Grey levels 5 apart (about 0.02 each) sum to 0.176 over nine steps; 4 apart to 0.141.
  const std::pair<int, bool> cases[] = {{5, false}, {4, true}};
  // Ten images make nine differences: 9 * 5 / 255 is 0.176 and 9 * 4 / 255 is 0.141, so the limit
  // for a frozen game lies between the two sums.
  for (const auto& [step, frozen] : cases) {
    FrameRig rig;
    FreezeWindow window;
    bool verdict = false;
    for (int i = 0; i < 10; ++i) {
      std::tie(window, verdict) = rig.run->GameFrozenCheck(std::move(window), Flat(i * step));
    }
    EXPECT_EQ(verdict, frozen) << step;
  }
}

// The images are compared as they come: neither the eleventh image nor the
// one before a new window may count in that window's verdict.
TEST(GameFrozenCheck, ANewWindowIsJudgedOnItsOwnTenImages) {
  FrameRig rig;
  FreezeWindow window;
  std::vector<int> frozen_at;
  for (int call = 1; call <= 22; ++call) {
    // Calls 1 to 10 are one still window and 12 to 21 another. Grey 0 at call 11 lies 200 / 255,
    // about 0.78, from what follows; if it counted in the second window, call 21 could not be
    // frozen.
    const int grey = call <= 10 ? 100 : call == 11 ? 0 : call <= 21 ? 200 : 50;
    bool frozen = false;
    std::tie(window, frozen) = rig.run->GameFrozenCheck(std::move(window), Flat(grey));
    if (frozen) frozen_at.push_back(call);
  }
  EXPECT_EQ(frozen_at, (std::vector<int>{10, 21}));
}

TEST(GameFrozenCheck, AnAbsentImageIsRefused) {
  FrameRig rig;
  EXPECT_THROW(rig.run->GameFrozenCheck(FreezeWindow(), cv::Mat()), std::invalid_argument);
}

TEST(RiseAgainReset, ChestReasonLowersOnlyTheChestCount) {
  // The pairs hold the chest count first and the combat count second, from a start of 5 and 7.
  const std::pair<std::string, std::pair<int, int>> cases[] = {{"chest", {4, 7}}, {"combat", {5, 6}}};
  for (const auto& [reason, counts] : cases) {
    FrameRig rig;
    rig.setting->run.counterchest = 5;
    rig.setting->run.countercombat = 7;
    rig.setting->run.suicide = true;
    rig.setting->run.shouldapplyspellsequence = false;
    rig.run->RiseAgainReset(reason);
    EXPECT_EQ(rig.setting->run.counterchest, counts.first) << reason;
    EXPECT_EQ(rig.setting->run.countercombat, counts.second) << reason;
    EXPECT_FALSE(rig.setting->run.suicide);
    EXPECT_TRUE(rig.setting->run.shouldapplyspellsequence);
    EXPECT_EQ(rig.Taps(), std::vector<std::string>{"450 750"});
    EXPECT_EQ(rig.Lines(), std::vector<std::string>{"快快请起."});
    EXPECT_DOUBLE_EQ(rig.Elapsed(), 10);
  }
}

}  // namespace
