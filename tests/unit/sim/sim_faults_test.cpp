// Each fault appears when the script asks for it, and only then; the game
// relaunches the way the engine's restart drives it.
#include <opencv2/imgcodecs.hpp>

#include "sim/sim_device.h"
#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Drives the simulated game inside the test process through faults, and checks both how each one
// shows and the state it leaves behind. Most scripts go through ParseFaultScript into SimOptions
// and from there to the game, where a capture, a command, the clock or the showing of a screen
// sets them off. Some tests call the game directly; others go through SimDevice, where a failed
// transport surfaces as a DeviceError. Further tests cover script parsing, seeded random faults,
// faults armed while the game runs, and the callback that reports them.
struct CaptureFaultCase {
  std::string script;
  // What capture 3 (the faulty one) looks like; captures 1, 2 and 4 are whole screens.
  std::function<void(const std::vector<std::uint8_t>& png)> check;
};

// The fault's name, as a test name.
std::string FaultWord(const std::string& script) { return script.substr(0, script.find(' ')); }

// Gives an empty image when the bytes are no readable picture; the corrupt case relies on this.
cv::Mat Decode(const std::vector<std::uint8_t>& png) { return cv::imdecode(png, cv::IMREAD_COLOR); }

class CaptureFaultTest : public SimTest, public ::testing::WithParamInterface<CaptureFaultCase> {};

TEST_P(CaptureFaultTest, AppearsAtItsCaptureOnly) {
  SimOptions options;
  options.faults = *ParseFaultScript(GetParam().script);
  Start(options);
  for (int capture = 1; capture <= 4; ++capture) {
    const SimCaptureReply reply = game_->Capture();
    // These faults spoil the picture, not the connection, so the faulty capture too has to come
    // back as an answer.
    ASSERT_EQ(reply.transport, SimTransport::Answer);
    if (capture == 3) {
      GetParam().check(reply.bytes);
      continue;
    }
    const cv::Mat frame = Decode(reply.bytes);
    ASSERT_EQ(frame.size(), cv::Size(900, 1600)) << "capture " << capture;
    // Capture 4 is checked for its size only, as nothing here closes a dialog that capture 3 may
    // have opened.
    if (capture < 3) {
      EXPECT_TRUE(Find(frame, "Inn")) << "capture " << capture;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureFaultTest,
    ::testing::Values(
        CaptureFaultCase{"landscape capture 3",
                         [](const auto& png) { EXPECT_EQ(Decode(png).size(), cv::Size(1600, 900)); }},
        CaptureFaultCase{"wrongsize capture 3",
                         [](const auto& png) { EXPECT_EQ(Decode(png).size(), cv::Size(720, 1280)); }},
        CaptureFaultCase{"corrupt capture 3",
                         [](const auto& png) {
                           // Having no bytes at all is the separate "empty" fault; a corrupt
                           // capture has bytes that do not decode.
                           EXPECT_FALSE(png.empty());
                           EXPECT_TRUE(Decode(png).empty());
                         }},
        CaptureFaultCase{"empty capture 3", [](const auto& png) { EXPECT_TRUE(png.empty()); }},
        CaptureFaultCase{"retry capture 3",
                         [](const auto& png) {
                           EXPECT_TRUE(Find(Decode(png), "retry"));
                           EXPECT_FALSE(Find(Decode(png), "Inn")) << "the prompt hides the screen under it";
                         }},
        CaptureFaultCase{"retry_blank capture 3",
                         [](const auto& png) { EXPECT_TRUE(Find(Decode(png), "retry_blank")); }},
        CaptureFaultCase{"dialog capture 3", [](const auto& png) { EXPECT_FALSE(Find(Decode(png), "Inn")); }},
        CaptureFaultCase{"event capture 3", [](const auto& png) { EXPECT_FALSE(Find(Decode(png), "Inn")); }}),
    [](const auto& info) { return FaultWord(info.param.script); });

// Each dialog is cleared before the next capture brings the next one: the prompt by its button,
// the unknown dialog by Back, the event by one of its choices. Screen and TapOn must not count as
// captures, or "event capture 3" would show while the second dialog is still being handled.
TEST_F(SimTest, DialogsAreAnsweredTheWayTheEngineAnswersThem) {
  SimOptions options;
  options.faults = *ParseFaultScript("retry capture 1\ndialog capture 2\nevent capture 3\n");
  Start(options);
  game_->Capture();
  TapOn("retry");
  game_->Capture();
  Tap(1, 1);
  EXPECT_FALSE(Find(Screen(), "Inn")) << "taps do not close an unknown dialog";
  Back();
  EXPECT_TRUE(Find(Screen(), "Inn"));
  game_->Capture();
  bool answered = false;
  // The test does not fix which choice the event offers, so it tries each in turn on a fresh
  // screen. If none is found, answered stays false and the test fails.
  for (const char* choice :
       {"blessing", "DontBuyIt", "donthelp", "adventurersbones", "buyNothing", "Nope", "dontGiveAntitoxin"}) {
    if (!Find(Screen(), choice)) continue;
    TapOn(choice);
    answered = true;
  }
  EXPECT_TRUE(answered);
  EXPECT_TRUE(Find(Screen(), "Inn"));
  EXPECT_EQ(game_->Record().faults, (std::vector<std::string>{"retry", "dialog", "event"}));
}

// Follows a whole relaunch: force-stop leads to the home screen, the start to a black splash and
// then the title, and a tap there to the town. The relaunch is what ends the freeze.
TEST_F(SimTest, FrozenGameIgnoresInputUntilRelaunched) {
  SimOptions options;
  options.faults = *ParseFaultScript("freeze capture 2\n");
  Start(options);
  game_->Capture();
  // The freeze begins with this capture, so its bytes are the reference for the one after the tap.
  const auto before = game_->Capture().bytes;
  TapOn("EdgeOfTown");
  EXPECT_EQ(game_->Capture().bytes, before);
  EXPECT_EQ(game_->ScreenName(), "town");

  const std::string resolved = Shell(std::string("cmd package resolve-activity --brief ") + kSimGamePackage);
  // Takes the last line with its newline. The search starts at size() - 2 to skip the final
  // newline: for "a\nb\n", size 4, it starts at 2, finds the newline at 1, and substr(2) gives
  // "b\n".
  const std::string component = resolved.substr(resolved.rfind('\n', resolved.size() - 2) + 1);
  EXPECT_EQ(component, std::string(kSimGameActivity) + "\n");
  Shell(std::string("am force-stop ") + kSimGamePackage);
  EXPECT_EQ(game_->ScreenName(), "home");
  Wait(2);
  Shell(std::string("am start -n ") + kSimGameActivity);
  // countNonZero accepts a single channel only, so reshape(1) lays the three colour channels out
  // as one.
  EXPECT_EQ(cv::countNonZero(Screen().reshape(1)), 0) << "the splash is black";
  Wait(10);
  EXPECT_EQ(game_->ScreenName(), "title");
  Tap(1, 1);
  EXPECT_TRUE(Find(Screen(), "Inn"));
  EXPECT_EQ(game_->Record().relaunches, 1);
}

// The switch is first tapped away, so finding it again after the relaunch shows that the launch
// turned fast forward off anew.
TEST_F(SimTest, RelaunchInsideADungeonResumesThereWithFastForwardOff) {
  SimOptions options;
  options.start_dungeon = "mossyCellar";
  options.fast_forward_off_at_launch = true;
  Start(options);
  const auto off = Find(Screen(), "fastforward_off");
  ASSERT_TRUE(off);
  // The engine taps the top-left corner of the switch's match.
  Tap(off->x - 30, off->y - 30);
  EXPECT_FALSE(Find(Screen(), "fastforward_off"));
  Shell(std::string("am force-stop ") + kSimGamePackage);
  Shell(std::string("am start -n ") + kSimGameActivity);
  // rfind from position 0 can match only at the start, so the result 0 means that the answer
  // begins with "Error".
  EXPECT_EQ(Shell("am start -n com.other/.Main").rfind("Error", 0), 0u);
  Wait(10);
  Tap(1, 1);
  EXPECT_TRUE(Find(Screen(), "dungFlag"));
  EXPECT_TRUE(Find(Screen(), "fastforward_off"));
}

struct TransportCase {
  std::string script;
  DeviceErrorKind kind;
};

class TransportFaultTest : public SimTest, public ::testing::WithParamInterface<TransportCase> {};

// Back uses up command 1 and leaves the town showing, so the first tap is command 2 and meets the
// fault. The same tap sent again as command 3 has to work, which shows that the fault is spent and
// that the tap itself was valid.
TEST_P(TransportFaultTest, FailsTheSecondCommandOnlyAndDropsIt) {
  SimOptions options;
  options.faults = *ParseFaultScript(GetParam().script);
  Start(options);
  SimDevice device(game_, clock_);
  device.Shell("input keyevent KEYCODE_BACK", std::chrono::seconds(5));
  const double before = clock_->Now();
  try {
    device.Shell("input tap 450 660", std::chrono::seconds(5));
    // Reached only when Shell returns normally; without it a fault that never came would go
    // unnoticed.
    ADD_FAILURE() << "no fault";
  } catch (const DeviceError& e) {
    EXPECT_EQ(e.kind(), GetParam().kind);
  }
  if (GetParam().kind == DeviceErrorKind::Timeout) {
    // A hang has to use up the whole 5 s limit on the simulation's clock. No such time is asked of
    // a dropped connection.
    EXPECT_GE(clock_->Now() - before, 5);
  }
  // Input takes effect after a latency, so a tap that did get through would only show after a
  // wait.
  Wait(1);
  EXPECT_EQ(game_->ScreenName(), "town") << "the failed tap had no effect";
  EXPECT_NO_THROW(device.Shell("input tap 450 660", std::chrono::seconds(5)));
  Wait(1);
  EXPECT_EQ(game_->ScreenName(), "inn");
}

INSTANTIATE_TEST_SUITE_P(Faults, TransportFaultTest,
                         ::testing::Values(TransportCase{"hang command 2", DeviceErrorKind::Timeout},
                                           TransportCase{"drop command 2", DeviceErrorKind::ConnectionReset}),
                         [](const auto& info) { return FaultWord(info.param.script); });

// The device is away from 10 s to 30 s. The first wait leads to about 12 s, inside that span, and
// the second to about 32 s, past its end.
TEST_F(SimTest, GoneDeviceFailsEveryCallUntilItIsBack) {
  SimOptions options;
  options.faults = *ParseFaultScript("gone time 10 seconds=20\n");
  Start(options);
  SimDevice device(game_, clock_);
  EXPECT_FALSE(device.ScreenCapture().empty());
  Wait(12);
  EXPECT_FALSE(game_->Online());
  EXPECT_THROW(device.ScreenCapture(), DeviceError);
  EXPECT_THROW(device.Shell("date +%s.%N", std::chrono::seconds(5)), DeviceError);
  Wait(20);
  EXPECT_TRUE(game_->Online());
  EXPECT_FALSE(device.ScreenCapture().empty());
}

TEST(FaultScript, RejectsWhatItCannotRead) {
  std::string error;
  // One bad line rejects the whole script, even after a good one, and error receives the text of
  // that line.
  EXPECT_FALSE(ParseFaultScript("retry capture 3\nexplode capture 1\n", &error));
  EXPECT_EQ(error, "explode capture 1");
  EXPECT_FALSE(ParseFaultScript("gone time 5 minutes=3\n", &error));
  EXPECT_FALSE(ParseFaultScript("hang soon 3\n", &error));
  EXPECT_FALSE(ParseFaultScript("nowhere screen 1\n", &error)) << "a screen trigger names its screen";
  EXPECT_FALSE(ParseFaultScript("nowhere screen 1 on=attic\n", &error)) << "a screen the game does not have";
  EXPECT_FALSE(ParseFaultScript("retry capture 1 on=inn\n", &error))
      << "only a screen trigger names a screen";
  // The comment and the blank line yield nothing, so six lines give four faults, kept in script
  // order.
  const auto ok = ParseFaultScript(
      "# comment\n\nlandscape capture 7 times=2\ngone time 5.5 seconds=3\nnowhere screen 2 on=camp\ndie "
      "command 4\n");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 4u);
  EXPECT_EQ((*ok)[0].times, 2);
  EXPECT_EQ((*ok)[1].trigger, FaultTrigger::Time);
  EXPECT_DOUBLE_EQ((*ok)[1].at, 5.5);
  EXPECT_DOUBLE_EQ((*ok)[1].seconds, 3);
  EXPECT_EQ((*ok)[2].kind, FaultKind::Nowhere);
  EXPECT_EQ((*ok)[2].trigger, FaultTrigger::Screen);
  EXPECT_EQ((*ok)[2].screen, "camp");
  EXPECT_EQ((*ok)[3].kind, FaultKind::Die);
}

TEST(RandomFaults, SameSeedSameFaults) {
  // Each call builds its own clock and game and sends the same 60 rounds of input, so the seed is
  // the only thing that differs between runs.
  const auto faults_of = [](std::uint32_t seed) {
    auto clock = std::make_shared<VirtualClock>();
    SimOptions options;
    options.seed = seed;
    options.random_fault_rate = 0.2;
    SimGame game(clock, options);
    for (int i = 0; i < 60; ++i) {
      game.Capture();
      game.Shell("input keyevent KEYCODE_BACK");
      game.Shell("input tap 450 800");
      clock->Sleep(1);
    }
    return game.Record().faults;
  };
  EXPECT_EQ(faults_of(5), faults_of(5));
  // Two empty lists would be equal as well, so this keeps the comparison above from passing
  // without a fault.
  EXPECT_FALSE(faults_of(5).empty());
  EXPECT_NE(faults_of(5), faults_of(6));
}

// The fault puts the blank screen in place of the inn's first showing. After the relaunch the same
// tap reaches the real inn, since that one showing has used the fault up.
TEST_F(SimTest, NowhereLeadsToABlankScreenThatOnlyARelaunchLeaves) {
  SimOptions options;
  options.faults = *ParseFaultScript("nowhere screen 1 on=inn\n");
  Start(options);
  TapOn("Inn");
  EXPECT_EQ(game_->ScreenName(), "blank");
  for (const char* name : {"Inn", "Stay", "Economy", "OK", "EdgeOfTown", "retry"}) {
    EXPECT_FALSE(Find(Screen(), name)) << name;
  }
  Tap(400, 720);  // where the inn shows "Stay"
  Tap(1, 1);
  Back();
  EXPECT_EQ(game_->ScreenName(), "blank") << "nothing leads off the blank screen";

  Relaunch();
  EXPECT_EQ(game_->ScreenName(), "title");
  Tap(1, 1);
  TapOn("Inn");
  EXPECT_EQ(game_->ScreenName(), "inn") << "the fault shows once";
  TapOn("Stay");
  EXPECT_EQ(game_->ScreenName(), "inn_rooms");
  // The record spans the relaunch: the fault and the blank screen date from before it.
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.faults, std::vector<std::string>{"nowhere"});
  EXPECT_EQ(record.relaunches, 1);
  EXPECT_NE(std::find(record.screens.begin(), record.screens.end(), "blank"), record.screens.end());
}

// The first visit is showing 1 and stays clean; going back and entering again makes showing 2,
// where the prompt appears.
TEST_F(SimTest, AScreenTriggerWaitsForThatScreensNthShowing) {
  SimOptions options;
  options.faults = *ParseFaultScript("retry screen 2 on=edge_of_town\n");
  Start(options);
  TapOn("EdgeOfTown");
  EXPECT_FALSE(Find(Screen(), "retry"));
  Back();
  TapOn("EdgeOfTown");
  EXPECT_TRUE(Find(Screen(), "retry"));
}

// A capture changes no screen that could be replaced, so the fault stays pending: the town
// remains, and the next move ends on the blank screen.
TEST_F(SimTest, NowhereFromAnotherTriggerTakesTheNextScreenChange) {
  SimOptions options;
  options.faults = *ParseFaultScript("nowhere capture 1\n");
  Start(options);
  game_->Capture();
  EXPECT_EQ(game_->ScreenName(), "town");
  TapOn("EdgeOfTown");
  EXPECT_EQ(game_->ScreenName(), "blank");
}

// The three captures and 5 s before Arm must not count. "landscape capture 2" therefore means the
// game's fifth capture, and "retry time 3" is not yet due although more than 3 s have passed since
// the start.
TEST_F(SimTest, ArmedFaultsCountFromTheMomentTheyAreArmed) {
  Start();
  for (int i = 0; i < 3; ++i) game_->Capture();
  Wait(5);
  game_->Arm(*ParseFaultScript("landscape capture 2\nretry time 3\nnowhere screen 1 on=town\n"));
  EXPECT_EQ(Decode(game_->Capture().bytes).size(), cv::Size(900, 1600));
  EXPECT_EQ(Decode(game_->Capture().bytes).size(), cv::Size(1600, 900));
  EXPECT_FALSE(Find(Screen(), "retry")) << "3 s from the arming, not from the game's start";
  Wait(3);
  game_->Capture();
  EXPECT_TRUE(Find(Screen(), "retry"));
  // The prompt has to go first, because it hides the button that the next tap looks for.
  TapOn("retry");
  TapOn("EdgeOfTown");
  EXPECT_EQ(game_->ScreenName(), "edge_of_town");
  Back();
  EXPECT_EQ(game_->ScreenName(), "blank") << "the town's next showing, its second";
}

// No wait brings this device back, unlike one that is "gone" for a number of seconds; 600 s later
// it is still offline.
TEST_F(SimTest, ADeviceThatDiesStaysDead) {
  SimOptions options;
  options.faults = *ParseFaultScript("die command 2\n");
  Start(options);
  SimDevice device(game_, clock_);
  EXPECT_NO_THROW(device.Shell("date +%s.%N", std::chrono::seconds(5)));
  // Returns the kind of the DeviceError, or an empty optional when the call succeeds, so a missing
  // error fails the comparison too. Other exceptions pass through.
  const auto kind_of = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const DeviceError& e) {
      return std::optional<DeviceErrorKind>(e.kind());
    }
    return std::optional<DeviceErrorKind>();
  };
  // The command the device dies on sees its connection reset; a later call fails differently, with
  // ClientFailure.
  EXPECT_EQ(kind_of([&] { device.Shell("input tap 450 660", std::chrono::seconds(5)); }),
            DeviceErrorKind::ConnectionReset);
  Wait(600);
  EXPECT_FALSE(game_->Online());
  EXPECT_EQ(kind_of([&] { device.ScreenCapture(); }), DeviceErrorKind::ClientFailure);
  EXPECT_EQ(game_->ScreenName(), "town") << "the tap it died on had no effect";
  EXPECT_EQ(game_->Record().faults, std::vector<std::string>{"die"});
}

// Die marks only the capture on which the device dies; the next one already reports Gone.
TEST_F(SimTest, ACaptureCanBeTheOneTheDeviceDiesOn) {
  SimOptions options;
  options.faults = *ParseFaultScript("die capture 2\n");
  Start(options);
  EXPECT_EQ(game_->Capture().transport, SimTransport::Answer);
  EXPECT_EQ(game_->Capture().transport, SimTransport::Die);
  EXPECT_EQ(game_->Capture().transport, SimTransport::Gone);
}

TEST(FaultObserver, HearsEachFaultAsItShows) {
  auto clock = std::make_shared<VirtualClock>();
  // The callback holds a reference to this list, so it is declared before the game and outlives
  // it.
  std::vector<std::string> heard;
  SimOptions options;
  options.faults = *ParseFaultScript("retry capture 1\nlandscape capture 3\n");
  options.fault_shown = [&](const std::string& name) { heard.push_back(name); };
  SimGame game(clock, options);
  game.Capture();
  EXPECT_EQ(heard, std::vector<std::string>{"retry"});
  // Capture 2 adds nothing, though the prompt was never answered: a fault is reported when it
  // first shows, not again while it stays.
  game.Capture();
  game.Capture();
  EXPECT_EQ(heard, (std::vector<std::string>{"retry", "landscape"}));
}

}  // namespace
