// The loops of the scripted quests that no template's disappearance may end:
// bounded by the retry limit and the stop event.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace {

TEST(QuestLoops, ALeapThatNeverGoesAwayIsTappedUpToTheRetryLimitAndTheLapGoesOn) {
  FrameRig rig;
  int callbacks = 0;
  rig.setting->options.farmtarget = "7000G";
  rig.setting->run.maxretrylimit = 3;
  rig.setting->run.finishingcallback = [&] { ++callbacks; };
  rig.screen->Show({"cursedWheel_timeLeap", "cursedwheel_impregnableFortress", "FortressArrival", "leap"});
  const std::string bound = "点击\"leap\"3次后它依旧在, 继续下一步.";
  // A user who stops the run once the bound has spoken: the lap runs out.
  rig.screen->OnCapture([&](int) {
    const auto lines = rig.Lines();
    if (std::ranges::count(lines, bound)) rig.setting->run.forcestoping->Set();
  });
  rig.run->Farm();

  const auto lines = rig.Lines();
  EXPECT_EQ(std::ranges::count(lines, bound), 1);
  const auto taps = rig.Taps();
  const auto tap_of = [&](const char* name) {
    const Position p = rig.screen->PlaceOf(name);
    return std::ranges::count(taps, std::to_string(p.x) + " " + std::to_string(p.y));
  };
  EXPECT_EQ(tap_of("leap"), 3);
  // The entry once, then after each tap on "leap"; the bound speaks when a
  // fresh look after the third still shows it.
  EXPECT_EQ(tap_of("FortressArrival"), 4);
  EXPECT_EQ(std::ranges::count(lines, "第二步: 返回要塞..."), 1);
  EXPECT_EQ(callbacks, 1);
}

}  // namespace
