/*
 * Searches a scripted screen for named templates and checks what is done between looks when none
 * is found: a retry button is tapped, fast forward is switched on, or the caller's fallback runs.
 * Most tests set a small maxretrylimit and show no target, so the search fails after a known
 * number of looks and leaves by RestartSignal. The restart sends commands of its own through the
 * same screen, so the comparisons either cut the list where it begins or look at the first few
 * entries only.
 */
#include <gtest/gtest.h>

#include "common/catalogue_steps.h"
#include "common/run_signals.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

using Json = nlohmann::ordered_json;

// The coordinates as "input tap" takes them, so {1, 1} becomes "1 1".
std::string TapText(Position p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The commands sent before a restart began (or all of them).
std::vector<std::string> CommandsBeforeRestart(const ScriptedScreen& screen) {
  std::vector<std::string> commands;
  for (const TimedCommand& c : screen.Commands()) {
    // Resolving the launch component is the first command of a restart. Without this cut the
    // force-stop and the start would count as commands of the search.
    if (c.command.starts_with("cmd package resolve-activity")) break;
    commands.push_back(c.command);
  }
  return commands;
}

TEST(SearchWithFallback, TargetVisibleAtOnceCostsNoTapAndNoTime) {
  FrameRig rig;
  rig.screen->Show({"dungFlag", "Inn"});
  const auto found = rig.run->FindCoordsOrElseExecuteFallbackAndWait({"Inn", "dungFlag"}, Position{1, 1}, 5);
  // Both templates are on the screen; the answer is "Inn", the first in the wanted list, although
  // Show names "dungFlag" first.
  EXPECT_EQ(found, rig.screen->PlaceOf("Inn"));
  EXPECT_TRUE(rig.screen->Commands().empty());
  EXPECT_EQ(rig.screen->Captures(), 1);
  EXPECT_EQ(rig.Elapsed(), 0);
}

TEST(SearchWithFallback, RetryEveryTimeNeverRunsTheFallbackAndRestartsAfterTheLimit) {
  FrameRig rig;
  rig.setting->run.maxretrylimit = 3;
  rig.screen->Show({"retry"});
  EXPECT_THROW(rig.run->FindCoordsOrElseExecuteFallbackAndWait({"Inn", "dungFlag"}, Position{1, 1}, 5),
               RestartSignal);
  const std::string retry = "input tap " + TapText(rig.screen->PlaceOf("retry"));
  // Three looks give three taps on the retry button and none at 1 1, so a retry takes the place of
  // the fallback but still uses up an attempt.
  EXPECT_EQ(CommandsBeforeRestart(*rig.screen), std::vector<std::string>(3, retry));
  const std::string retry_line = "发现并点击了\"重试\". 你遇到了网络波动.";
  const auto lines = rig.Lines();
  ASSERT_GE(lines.size(), 4u);
  // Only the first four lines are compared, as the restart goes on to log its own.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{retry_line, retry_line, retry_line,
                                      "3次截图依旧没有找到目标['Inn', 'dungFlag'], 疑似卡死. 重启游戏."}));
  // The restart that ends the search raises the limit by 5, from 3 to 8.
  EXPECT_EQ(rig.setting->run.maxretrylimit, 8);
}

TEST(SearchWithFallback, GiveUpLinePrintsASingleNameBareAndTheLimitAsItReads) {
  FrameRig rig;
  rig.setting->run.maxretrylimit = 2;
  rig.screen->Show({});
  EXPECT_THROW(rig.run->FindCoordsOrElseExecuteFallbackAndWait("Inn", {}, 1), RestartSignal);
  EXPECT_EQ(rig.Lines().front(), "2次截图依旧没有找到目标Inn, 疑似卡死. 重启游戏.");
  // Two looks with a 1 s wait each, 1 s before the restart, then its 2 s + 10 s.
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 2 + 1 + 12);
}

// One fallback and the commands a single failed look must send for it.
struct FallbackCase {
  const char* label;
  FallbackPlan fallback;
  std::vector<std::string> commands;  // "@name" stands for a tap on that sprite
};

TEST(SearchWithFallback, EveryKindOfFallbackDoesItsOneThing) {
  // Only "Inn" is on the screen. "Stay" therefore sends nothing, and the lists pass over "Economy"
  // and go on with their next entries instead of ending there.
  const FallbackCase cases[] = {
      {"position", Position{1, 1}, {"input tap 1 1"}},
      {"list of one position", {Position{1, 1}}, {"input tap 1 1"}},
      {"back key", kBack, {"input keyevent KEYCODE_BACK"}},
      {"swipe", Shell{"input swipe 150 200 150 250"}, {"input swipe 150 200 150 250"}},
      {"visible template", "Inn", {"@Inn"}},
      {"invisible template", "Stay", {}},
      {"nothing", {}, {}},
      {"list",
       {"Economy", "Inn", kBack, Tap{299, 1464}},
       {"@Inn", "input keyevent KEYCODE_BACK", "input tap 299 1464"}},
      {"catalogue list",
       FallbackPlanFromJson(Json::parse(R"(["Economy", "Inn", "RETURN", [299, 1464]])")),
       {"@Inn", "input keyevent KEYCODE_BACK", "input tap 299 1464"}},
  };
  for (const FallbackCase& c : cases) {
    FrameRig rig;
    // With a limit of 1 the fallback runs once before the restart, so the commands listed are
    // exactly those of one run.
    rig.setting->run.maxretrylimit = 1;
    rig.screen->Show({"Inn"});
    EXPECT_THROW(rig.run->FindCoordsOrElseExecuteFallbackAndWait("OK", c.fallback, 2), RestartSignal)
        << c.label;
    // "@Inn" becomes a tap at the place the screen reports for that sprite, which keeps sprite
    // coordinates out of the table.
    std::vector<std::string> expected;
    for (const std::string& command : c.commands) {
      expected.push_back(command.starts_with("@")
                             ? "input tap " + TapText(rig.screen->PlaceOf(command.substr(1)))
                             : command);
    }
    EXPECT_EQ(CommandsBeforeRestart(*rig.screen), expected) << c.label;
    // A fallback must not leave the run marked as stopping.
    EXPECT_FALSE(rig.setting->run.forcestoping->IsSet()) << c.label;
  }
}

TEST(SearchWithFallback, TapsOfOneListAreATenthOfASecondApart) {
  FrameRig rig;
  rig.setting->run.maxretrylimit = 1;
  rig.screen->Show({});
  const FallbackPlan fallback{Tap{36, 1425}, Tap{322, 1425}, Tap{606, 1425}};
  EXPECT_THROW(rig.run->FindCoordsOrElseExecuteFallbackAndWait("OK", fallback, 2), RestartSignal);
  const auto commands = rig.screen->Commands();
  // The restart's commands follow the three taps, so the size is only a lower bound; it also
  // guards the indexing below.
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[0].command, "input tap 36 1425");
  EXPECT_EQ(commands[2].command, "input tap 606 1425");
  // Virtual time near 1.7e9 s keeps about seven decimals.
  EXPECT_NEAR(commands[1].time - commands[0].time, 0.1, 1e-6);
  EXPECT_NEAR(commands[2].time - commands[1].time, 0.1, 1e-6);
}

TEST(SearchWithFallback, StopDuringASearchEndsItWithinOneAttempt) {
  FrameRig rig;
  rig.screen->Show({});
  // The first command sent is the fallback's own tap, so the stop arrives in the middle of the
  // first attempt. The search then returns nothing instead of using up its limit and throwing
  // RestartSignal.
  rig.screen->OnCommand([&](const std::string&) { rig.setting->run.forcestoping->Set(); });
  EXPECT_EQ(rig.run->FindCoordsOrElseExecuteFallbackAndWait("OK", Position{1, 1}, 2), std::nullopt);
  EXPECT_EQ(rig.screen->Captures(), 1);
  EXPECT_EQ(rig.Taps(), std::vector<std::string>{"1 1"});
}

TEST(SearchWithFallback, FastForwardSwitchIsTurnedOnInsteadOfTheFallback) {
  FrameRig rig;
  rig.setting->run.maxretrylimit = 2;
  rig.screen->Show({});
  rig.screen->ShowFastForwardOff(true);
  // The first command, expected to be the tap on the corner, makes the switch read as on. The
  // second look then finds nothing to switch and runs the fallback, which is why the limit is 2.
  rig.screen->OnCommand([&](const std::string&) { rig.screen->ShowFastForwardOff(false); });
  EXPECT_THROW(rig.run->FindCoordsOrElseExecuteFallbackAndWait("OK", Position{1, 1}, 2), RestartSignal);
  const Position corner = ScriptedScreen::kFastForwardCorner;
  EXPECT_EQ(CommandsBeforeRestart(*rig.screen),
            (std::vector<std::string>{"input tap " + TapText(corner), "input tap 1 1"}));
}

}  // namespace
