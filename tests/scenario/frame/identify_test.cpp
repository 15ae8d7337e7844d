/*
 * Puts named templates on the scripted screen, runs IdentifyState and checks the state it returns
 * or the signal it throws, along with log lines, commands and virtual time. A screen stays up
 * until the test changes it, so most of the longer cases change it from a command callback: the
 * run's own tap or key brings the next screen, and the following pass sees it. Where no pass would
 * find a known state, the case ends through the stop event or a thrown signal.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/run_signals.h"
#include "tests/scenario/frame/frame_rig.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

std::string TapText(Position p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

struct ScreenCase {
  std::vector<std::string> screen;
  State state;
  std::optional<DungeonState> dungeon_state;
};

TEST(IdentifyState, FirstMatchInTheOrderOfTests) {
  // Rows with two names fix the order of the tests: combatActive wins over dungFlag, dungFlag over
  // mapFlag, and Inn over the quest's own stopping symbol "ruins", which gives Quit only when it
  // stands alone.
  const ScreenCase cases[] = {
      {{"dungFlag", "combatActive"}, State::Dungeon, DungeonState::Combat},
      {{"mapFlag", "dungFlag"}, State::Dungeon, DungeonState::Dungeon},
      {{"chestFlag"}, State::Dungeon, DungeonState::Chest},
      {{"whowillopenit"}, State::Dungeon, DungeonState::Chest},
      {{"mapFlag"}, State::Dungeon, DungeonState::Map},
      {{"combatActive_2"}, State::Dungeon, DungeonState::Combat},
      {{"Inn"}, State::Inn, std::nullopt},
      {{"ruins", "Inn"}, State::Inn, std::nullopt},
      {{"ruins"}, State::Quit, DungeonState::Quit},
  };
  for (const ScreenCase& c : cases) {
    FrameRig rig;
    rig.run->quest().specialforcestopingsymbol = std::vector<std::string>{"ruins"};
    rig.screen->Show(c.screen);
    const IdentifyResult result = rig.run->IdentifyState();
    EXPECT_EQ(result.state, c.state) << c.screen.front();
    EXPECT_EQ(result.dungeon_state, c.dungeon_state) << c.screen.front();
    EXPECT_EQ(result.image.rows, 1600);
    // One line and no command at all: a screen that is known at the first look must be left
    // untouched.
    EXPECT_EQ(rig.Lines(), std::vector<std::string>{"状态机检查中...(第1次)"});
    EXPECT_TRUE(rig.screen->Commands().empty());
  }
}

// The inn is on the screen, yet the result is Quit, so a stop that is already set comes before any
// match.
TEST(IdentifyState, StopEventGivesQuit) {
  FrameRig rig;
  rig.setting->run.forcestoping->Set();
  rig.screen->Show({"Inn"});
  const IdentifyResult result = rig.run->IdentifyState();
  EXPECT_EQ(result.state, State::Quit);
  EXPECT_EQ(result.dungeon_state, DungeonState::Quit);
}

TEST(IdentifyState, DialogsAreAnsweredOnlyFromTheFifthPass) {
  FrameRig rig;
  rig.screen->Show({"blessing"});
  const std::string blessing = TapText(rig.screen->PlaceOf("blessing"));
  // The dialog closes only when its own place is tapped. Corner taps and back keys leave it up,
  // which is why the first four passes change nothing.
  rig.screen->OnCommand([&](const std::string& command) {
    if (command == "input tap " + blessing) rig.screen->Show({"Inn"});
  });
  EXPECT_EQ(rig.run->IdentifyState().state, State::Inn);

  // Three corner taps in each of the four quiet passes make 12. The fifth pass taps the blessing
  // first and then adds its own three corner taps; the sixth sees the inn and taps nothing.
  std::vector<std::string> corner_taps(12, "1 1");
  corner_taps.push_back(blessing);
  corner_taps.insert(corner_taps.end(), 3, "1 1");
  EXPECT_EQ(rig.Taps(), corner_taps);
  const auto commands = rig.screen->Commands();
  const auto first_back = std::find_if(commands.begin(), commands.end(), [](const TimedCommand& c) {
    return c.command == "input keyevent KEYCODE_BACK";
  });
  ASSERT_NE(first_back, commands.end());
  EXPECT_GT(first_back - commands.begin(), 12);  // after the blessing tap of the fifth pass
  EXPECT_EQ(rig.screen->CommandsStartingWith("input keyevent").size(), 2u);
  EXPECT_EQ(rig.Lines(),
            (std::vector<std::string>{"状态机检查中...(第1次)", "状态机检查中...(第2次)",
                                      "状态机检查中...(第3次)", "状态机检查中...(第4次)",
                                      "状态机检查中...(第5次)", "看起来遇到了一些不太寻常的情况...",
                                      "我要选安戈拉的祝福!...好吧随便选一个吧.", "状态机检查中...(第6次)"}));
  // Four quiet passes of 1.5 s, then a pass with the 2 s answer and 0.5 s between the back keys.
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 4 * 1.5 + 2 + 0.5 + 1.5);
}

TEST(IdentifyState, AStopEndsTheTapsOnADeathNoticeThatStaysUp) {
  FrameRig rig;
  rig.screen->Show({"someonedead"});
  int taps = 0;
  rig.screen->OnCommand([&](const std::string& command) {
    if (command != "input tap 400 800") return;
    // The stop is set while the third tap is being carried out, so the run has to look at the
    // event before it sends a fourth. At one virtual second a tap this also gives the elapsed time
    // of 3.
    if (++taps == 3) rig.setting->run.forcestoping->Set();
    if (taps == 50) rig.screen->Show({"Inn"});  // so that a loop deaf to the stop still ends
  });
  const IdentifyResult result = rig.run->IdentifyState();
  EXPECT_EQ(result.state, State::Quit);
  EXPECT_EQ(result.dungeon_state, DungeonState::Quit);
  EXPECT_EQ(taps, 3);
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 3);
  EXPECT_EQ(rig.Lines().back(), "收到停止请求, 不再关闭阵亡提示.");
}

struct KarmaCase {
  std::string before;
  std::vector<std::string> screen;
  std::vector<std::string> stored;  // the file's value at each karma tap, in order
  std::string after;
};

TEST(IdentifyState, KarmaIsWrittenToTheSettingsFileBeforeTheTap) {
  // In these rows "ambush" is used while the sign is minus and counts up, and "ignore" while it is
  // plus and counts down. Zero keeps a sign and flips it: "+0" goes to "-0", and "-0" to "+0". The
  // third row does both in turn, ending where it began. A value that is no number, or a sign that
  // does not suit the encounter, brings no karma tap and stays as it is.
  const KarmaCase cases[] = {
      {"-3", {"ambush"}, {"-2"}, "-2"},
      {"+0", {"ignore"}, {"-0"}, "-0"},
      {"-0", {"ambush", "ignore"}, {"+0", "-0"}, "-0"},
      {"+x", {"ignore"}, {}, "+x"},
      {"+5", {"ambush"}, {}, "+5"},
  };
  for (const KarmaCase& c : cases) {
    FrameRig rig;
    rig.setting->options.karmaadjust = c.before;
    rig.screen->Show(c.screen);
    std::vector<std::string> karma_taps;
    for (const std::string& name : c.screen)
      karma_taps.push_back("input tap " + TapText(rig.screen->PlaceOf(name)));
    std::vector<std::string> stored;
    // The file is read inside the callback, at the moment of the tap. Reading it after the run
    // would show the right value even if it had been saved too late.
    rig.screen->OnCommand([&](const std::string& command) {
      if (std::find(karma_taps.begin(), karma_taps.end(), command) != karma_taps.end()) {
        stored.push_back(rig.KarmaInFile());
      }
      // The back keys close the encounter; the next pass sees the town.
      if (command == "input keyevent KEYCODE_BACK") rig.screen->Show({"Inn"});
    });
    EXPECT_EQ(rig.run->IdentifyState().state, State::Inn) << c.before;
    EXPECT_EQ(stored, c.stored) << c.before;
    EXPECT_EQ(rig.setting->options.karmaadjust, c.after) << c.before;
  }
}

TEST(IdentifyState, KarmaLinesOfAnAmbush) {
  FrameRig rig;
  rig.setting->options.karmaadjust = "-3";
  rig.screen->Show({"ambush"});
  rig.screen->OnCommand([&](const std::string& command) {
    if (command == "input keyevent KEYCODE_BACK") rig.screen->Show({"Inn"});
  });
  rig.run->IdentifyState();
  const auto lines = rig.Lines();
  // The second search starts from the karma line, so the ambush line has to come after it and not
  // just somewhere in the log.
  const auto at = std::find(lines.begin(), lines.end(), "即将进行善恶值调整. 剩余次数:-2");
  ASSERT_NE(at, lines.end());
  EXPECT_NE(std::find(at, lines.end(), "伏击起手!"), lines.end());
  EXPECT_EQ(rig.KarmaInFile(), "-2");
}

TEST(IdentifyState, BlankScreenWarnsFromTheSeventeenthPassAndRestartsAtTheTwentySixth) {
  FrameRig rig;
  rig.screen->Show({"blackScreen"});
  EXPECT_THROW(rig.run->IdentifyState(), RestartSignal);
  std::vector<std::string> warnings;
  for (const std::string& line : rig.Lines()) {
    if (line.starts_with("警告: 游戏画面长时间处于黑屏中")) warnings.push_back(line);
  }
  // Passes 17 to 26 warn once each, with 26 minus the pass number left: pass 17 says 9 and pass 26
  // says 0, which makes ten lines.
  ASSERT_EQ(warnings.size(), 10u);
  EXPECT_EQ(warnings.front(), "警告: 游戏画面长时间处于黑屏中, 即将重启(9)");
  EXPECT_EQ(warnings.back(), "警告: 游戏画面长时间处于黑屏中, 即将重启(0)");
  const auto lines = rig.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "状态机检查中...(第26次)"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "状态机检查中...(第27次)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "看起来遇到了一些非同寻常的情况...重启游戏."), lines.end());
  // The game is started again before the signal leaves IdentifyState, and just once.
  EXPECT_EQ(rig.screen->CommandsStartingWith("am start -n ").size(), 1u);
}

TEST(IdentifyState, TimeLeapHandsOverToTheGoldRoutine) {
  FrameRig rig;
  rig.screen->Show({"cursedWheel_timeLeap"});
  EXPECT_THROW(rig.run->IdentifyState(), WorkerEndSignal);
  // The message must be in the queue by the time the worker ends, since the signal itself is not
  // what names the routine. Taking it leaves the queue empty, so it was sent once.
  const auto message = rig.setting->run.msgqueue->TryTake();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->command, "turn_to_7000G");
  EXPECT_EQ(std::get<std::string>(message->value), "");
  EXPECT_EQ(rig.setting->run.msgqueue->Size(), 0u);
}

TEST(IdentifyState, ReturnTextStartsAfresh) {
  FrameRig rig;
  rig.screen->Show({"returnText"});
  // Whatever command the run sends first takes the text away and shows the map.
  rig.screen->OnCommand([&](const std::string&) { rig.screen->Show({"mapFlag"}); });
  const IdentifyResult result = rig.run->IdentifyState();
  EXPECT_EQ(result.dungeon_state, DungeonState::Map);
  // Both lines say pass 1: after the text is dealt with the count starts over, so passes spent
  // before it do not bring the later steps for odd screens nearer.
  EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"状态机检查中...(第1次)", "状态机检查中...(第1次)"}));
}

}  // namespace

// The frame after a reconnect is empty: one line, then the next capture; no
// template is matched against it (no OpenCV error per template).
TEST(IdentifyState, AnEmptyFrameAfterAReconnectIsNotMatched) {
  FrameRig rig;
  rig.screen->Show({"Inn"});
  // One capture of 720 wide by 1280 high, which the error line gives as rows first, (1280, 720,
  // 3). Later captures have the normal size again.
  rig.screen->ShowShapeFor({720, 1280}, 1);
  EXPECT_EQ(rig.run->IdentifyState().state, State::Inn);

  const auto lines = rig.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "重新连接后没有画面, 重新截图."), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "cv2异常."), 0);
  std::vector<std::string> errors = rig.Lines(LogLevel::Error);
  EXPECT_EQ(errors, std::vector<std::string>{"截图尺寸错误: 期望(1600,900,3), 实际(1280, 720, 3)."});
  // The capture of the wrong size and the good one that shows the inn; the empty frame in between
  // comes from the reconnect and is not a capture.
  EXPECT_EQ(rig.screen->Captures(), 2);
}
