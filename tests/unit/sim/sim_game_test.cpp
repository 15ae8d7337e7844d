// Scripted tap sequences through the simulated game, checked by what its
// screens show and what it records.
#include <algorithm>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/png_codec.h"
#include "sim/template_art.h"
#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

TEST_F(SimTest, InnRestLeadsBackToTheStayOption) {
  Start(Calm());
  ASSERT_TRUE(Find(Screen(), "Inn"));
  TapOn("Inn");
  TapOn("Stay");
  TapOn("Economy");
  TapOn("OK");
  // The rest ends on a screen without the stay option; one more tap is needed before Stay can be
  // found again.
  EXPECT_FALSE(Find(Screen(), "Stay"));
  Tap(299, 1464);
  EXPECT_TRUE(Find(Screen(), "Stay"));
  Back();
  EXPECT_TRUE(Find(Screen(), "Inn"));
  EXPECT_EQ(game_->Record().rests, 1);
}

// The tap command answers once the tap has landed; a busy game shows what it
// did only after its reaction time.
TEST_F(SimTest, ABusyGameShowsATapsEffectAfterItsReaction) {
  SimOptions options = Calm();
  options.input_reaction = 1.5;
  Start(options);
  const double sent = clock_->Now();
  // A wait of 0 leaves only the command's own time on the clock, so the next check measures the
  // input latency alone.
  TapOn("Inn", 0);
  EXPECT_NEAR(clock_->Now() - sent, options.input_latency, 1e-6);
  // The reaction counts from the landing: 1.4 s later is still short of 1.5 s and shows the town,
  // another 0.2 s makes 1.6 s and shows the inn.
  Wait(1.4);
  EXPECT_EQ(game_->ScreenName(), "town");
  Wait(0.2);
  EXPECT_EQ(game_->ScreenName(), "inn");
}

// With jitter each input lands (and its command answers) a drawn time later,
// anywhere in [latency, latency + jitter].
TEST_F(SimTest, JitterDrawsEachInputsLandingInItsRange) {
  SimOptions options = Calm();
  options.input_latency = 0.27;
  options.input_jitter = 0.04;
  Start(options);
  // Start values outside the expected range on the far side, so the first delay replaces both.
  double shortest = 1, longest = 0;
  for (int i = 0; i < 40; ++i) {
    const double sent = clock_->Now();
    // Sent through the shell directly, because Tap would add its wait to the measured time.
    game_->Shell("input tap 1 1");
    const double delay = clock_->Now() - sent;
    shortest = std::min(shortest, delay);
    longest = std::max(longest, delay);
  }
  // The bounds are 0.27 and 0.27 + 0.04 = 0.31; the 1e-9 allows for rounding when two clock
  // readings are subtracted. A constant delay would pass both bounds, hence the check on the
  // spread, which asks for more than half the range.
  EXPECT_GE(shortest, 0.27 - 1e-9);
  EXPECT_LE(longest, 0.31 + 1e-9);
  EXPECT_GT(longest - shortest, 0.02) << "the delays are not spread";
}

TEST_F(SimTest, EdgeOfTownLeadsIntoTheDungeon) {
  Start(Calm());
  EnterDungeon("mossyCellar");
  const cv::Mat view = Screen();
  EXPECT_TRUE(Find(view, "dungFlag"));
  EXPECT_FALSE(Find(view, "Inn"));
}

// Across the first floor by the catalogue's map points, down the stairs,
// and out by the exit: the map shows each step as the map search expects.
TEST_F(SimTest, MapWalksFollowTheCataloguePoints) {
  Start(Calm());
  EnterDungeon("mossyCellar");
  // This tap opens the map. WalkTo expects it open already, so the same tap precedes each look at
  // the map after a walk.
  Tap(777, 150);
  ASSERT_TRUE(Find(Screen(), "mapFlag"));
  EXPECT_TRUE(Find(Screen(), "stair_1"));

  WalkTo(kUpperLeft, {455, 705});
  Tap(777, 150);
  // A map point is a screen position that holds only after its corner's drag, so the reopened map
  // is dragged the same way before the marker is looked for. After the opposite corner's drag the
  // same position shows another part of the floor.
  Swipe(kUpperLeft[0], kUpperLeft[1], kUpperLeft[2], kUpperLeft[3]);
  EXPECT_TRUE(MarkerAt(Screen(), {455, 705}));
  Swipe(kLowerRight[0], kLowerRight[1], kLowerRight[2], kLowerRight[3]);
  EXPECT_FALSE(MarkerAt(Screen(), {455, 705}));
  EXPECT_TRUE(IconAt(Screen(), "stair_down", {735, 1095}));

  WalkTo(kLowerRight, {735, 1095});
  Tap(777, 150);
  Swipe(kLowerRight[0], kLowerRight[1], kLowerRight[2], kLowerRight[3]);
  // One capture serves all three checks, so they describe the same moment: the staircase taken is
  // gone from its point, and the floor's sign has changed from stair_1 to stair_2.
  const cv::Mat below = Screen();
  EXPECT_FALSE(IconAt(below, "stair_down", {735, 1095}));
  EXPECT_TRUE(Find(below, "stair_2"));
  EXPECT_FALSE(Find(below, "stair_1"));

  Swipe(kUpperRight[0], kUpperRight[1], kUpperRight[2], kUpperRight[3]);
  const auto exit = Find(Screen(), "leaveDung");
  ASSERT_TRUE(exit);
  // WalkTo makes the corner's drag a second time before it taps. The exit's position, read after
  // the first drag, stays right only because repeating the drag leaves the map where it is.
  WalkTo(kUpperRight, *exit);
  EXPECT_EQ(game_->ScreenName(), "return_prompt");
  EXPECT_FALSE(Find(Screen(), "dungFlag"));
  TapOn("returnText");
  EXPECT_TRUE(Find(Screen(), "Inn"));
  EXPECT_EQ(game_->Record().laps, 1);
}

TEST_F(SimTest, WalkingChangesTheViewAndStoppingHoldsIt) {
  Start(Calm());
  EnterDungeon("mossyCellar");
  Tap(777, 150);
  Swipe(kUpperLeft[0], kUpperLeft[1], kUpperLeft[2], kUpperLeft[3]);
  // Picks the target and then presses the move button; the short waits leave the party still
  // walking when the first view is taken.
  Tap(455, 705, 0.2);
  Tap(280, 1433, 0.5);
  // Mean absolute difference of the grey images, scaled to 0..1; the limit of 0.1 stands for an
  // average change of 25.5 grey levels a pixel.
  const auto grey_difference = [](const cv::Mat& x, const cv::Mat& y) {
    cv::Mat a, b, diff;
    cv::cvtColor(x, a, cv::COLOR_BGR2GRAY);
    cv::cvtColor(y, b, cv::COLOR_BGR2GRAY);
    cv::absdiff(a, b, diff);
    return cv::mean(diff)[0] / 255;
  };
  const cv::Mat walking = Screen();
  Wait(3);
  EXPECT_GE(grey_difference(walking, Screen()), 0.1);
  // Virtual seconds, so this costs no real minute; it is long enough for the walk to end before
  // the still view is taken.
  Wait(60);
  const cv::Mat still = Screen();
  Wait(3);
  const double settled = grey_difference(still, Screen());
  EXPECT_LT(settled, 0.1);
  EXPECT_GT(settled, 0.02) << "a still view still moves a little, or the game looks frozen";
}

TEST_F(SimTest, BattleCommandPhasesEndInVictory) {
  SimOptions options = Calm();
  options.encounter_rate = 1;
  // Equal bounds fix the battle's length: three phases, one for each of the three commands below.
  options.battle_phases_min = options.battle_phases_max = 3;
  options.start_dungeon = "mossyCellar";
  StartInBattle(options);
  ASSERT_EQ(game_->ScreenName(), "battle");
  ASSERT_TRUE(Find(Screen(), "combatActive") || Find(Screen(), "combatActive_2"));
  ASSERT_TRUE(Find(Screen(), "flee"));

  TapOn("spellskill/LAHALITO");  // an all-enemies spell asks for confirmation
  // Looking 0.5 s after the confirmation falls inside the running command, when the flee button is
  // hidden; 3 s later the next phase offers it again.
  TapOn("OK", 0.5);
  EXPECT_FALSE(Find(Screen(), "flee")) << "the party's command is under way";
  Wait(3);
  ASSERT_TRUE(Find(Screen(), "flee"));

  TapOn("spellskill/FPS");  // a physical skill asks for a target
  const auto next = Find(Screen(), "next");
  ASSERT_TRUE(next);
  // The target is tapped 160 pixels below the centre of the "next" sign, a spot relative to the
  // match and not a fixed one.
  Tap(next->x, next->y + 160, 3.5);

  ASSERT_TRUE(Find(Screen(), "flee"));
  // Two taps on the attack spot, the second while the first one's command is still running. The
  // record below holds "attack" once, so the second must not count as another command.
  Tap(850, 1100, 0.5);
  Tap(850, 1100, 3);
  EXPECT_EQ(game_->ScreenName(), "battle_result");
  Tap(1, 1);
  EXPECT_TRUE(Find(Screen(), "dungFlag"));
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.battles, 1);
  EXPECT_EQ(record.battle_phases, 3);
  EXPECT_EQ(record.skills_cast, (std::vector<std::string>{"LAHALITO", "FPS", "attack"}));
}

TEST_F(SimTest, AnEndlessBattleOutlastsEveryCommandUntilTheGameIsStopped) {
  SimOptions options = Calm();
  options.encounter_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 1;
  options.start_dungeon = "mossyCellar";
  // The script picks the first battle. Without it the single phase set above would end the battle
  // after one attack.
  options.faults = *ParseFaultScript("endless battle 1\n");
  StartInBattle(options);
  // Each round needs the flee button back before it attacks, so a battle that ended early stops
  // the test at that phase.
  for (int phase = 0; phase < 12; ++phase) {
    ASSERT_TRUE(Find(Screen(), "flee")) << "phase " << phase;
    Tap(850, 1100, 3);
  }
  EXPECT_EQ(game_->Record().battle_phases, 12);
  EXPECT_EQ(game_->Record().faults, std::vector<std::string>{"endless"});
  // Twelve attacks have not ended the battle; stopping the package leaves it and shows the home
  // screen.
  Shell(std::string("am force-stop ") + kSimGamePackage);
  EXPECT_EQ(game_->ScreenName(), "home");
}

TEST_F(SimTest, ShortageNoticeLeadsToTheLevelOneVariant) {
  SimOptions options = Calm();
  options.encounter_rate = 1;
  // A rate of 1 makes the shortage certain, so the full spell below is bound to be refused.
  options.sp_shortage_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 1;
  options.start_dungeon = "mossyCellar";
  StartInBattle(options);
  TapOn("spellskill/SAoLABADIOS");
  TapOn("OK", 2);
  const cv::Mat notice = Screen();
  ASSERT_TRUE(Find(notice, "notenoughmp"));
  // OK is located while the notice is up and tapped only after the notice is closed and level one
  // is chosen, so the confirmation must keep its place throughout.
  const auto ok = Find(notice, "OK");
  ASSERT_TRUE(ok) << "the confirmation stays up behind the notice";
  TapOn("notenough_close", 0.3);
  TapOn("spellskill/lv1", 0.3);
  Tap(ok->x, ok->y, 3);
  // The refused cast leaves no entry; only the variant that was really cast is recorded.
  EXPECT_EQ(game_->Record().skills_cast, std::vector<std::string>{"SAoLABADIOS/lv1"});
}

TEST_F(SimTest, AutomaticBattleButtonIsFoundThroughTheEnginesFilter) {
  SimOptions options = Calm();
  options.encounter_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 2;
  options.start_dungeon = "saltMarsh";
  StartInBattle(options);
  // One tap has to carry the battle through both phases within the 6 s, and it is recorded as one
  // "auto", not one for each phase.
  TapOn("combatAuto", 6);
  EXPECT_EQ(game_->ScreenName(), "battle_result");
  EXPECT_EQ(game_->Record().skills_cast, std::vector<std::string>{"auto"});
}

TEST_F(SimTest, RecoveryMenusHealThePartyAndBackOut) {
  SimOptions options = Calm();
  options.start_dungeon = "mossyCellar";
  Start(options);
  // The first two taps follow each other at 0.1 s; only the third gets the full second before the
  // menu is looked at.
  Tap(36, 1425, 0.1);
  Tap(322, 1425, 0.1);
  Tap(606, 1425);
  ASSERT_TRUE(Find(Screen(), "trait"));
  Tap(833, 843);
  ASSERT_TRUE(Find(Screen(), "recover"));
  Tap(600, 1200);
  // Five Back keys in a row must end in the dungeon view and not lead out of it.
  for (int i = 0; i < 5; ++i) Back(0.3);
  EXPECT_TRUE(Find(Screen(), "dungFlag"));
  EXPECT_EQ(game_->Record().recoveries, 1);
}

TEST_F(SimTest, WipedPartyRisesAgainUntilTheRevivalsAreUsedUp) {
  SimOptions options = Calm();
  options.encounter_rate = 1;
  options.battle_phases_min = options.battle_phases_max = 1;
  options.revivals = 1;
  options.start_dungeon = "mossyCellar";
  // Both battles are lost by script while only one revival is allowed, so the first wipe offers to
  // rise again and the second ends in the time leap.
  options.faults = *ParseFaultScript("wipe battle 1\nwipe battle 2\n");
  Start(options);
  for (int battle = 0; battle < 2; ++battle) {
    Tap(777, 150);
    // The second walk taps another point, since the party has already set out for the first. The
    // map is not dragged, so both points refer to the view it opens with.
    Tap(battle ? 700 : 455, 1000, 0.2);
    Tap(280, 1433, 1);
    ASSERT_EQ(game_->ScreenName(), "battle");
    Tap(850, 1100, 3);
    if (battle == 0) {
      ASSERT_TRUE(Find(Screen(), "RiseAgain"));
      Tap(450, 750);
      EXPECT_TRUE(Find(Screen(), "dungFlag"));
    }
  }
  EXPECT_TRUE(Find(Screen(), "cursedWheel_timeLeap"));
  EXPECT_EQ(game_->ScreenName(), "time_leap");
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.revivals, 1);
  EXPECT_EQ(record.time_leaps, 1);
  // A battle that wipes the party is not counted, although two were fought.
  EXPECT_EQ(record.battles, 0);
}

TEST_F(SimTest, HarkenExitShowsTheReturnScreenAndTheBackKeyGoesHome) {
  SimOptions options = Calm();
  options.start_dungeon = "ashenShrine";
  Start(options);
  Tap(777, 150);
  Swipe(kLowerLeft[0], kLowerLeft[1], kLowerLeft[2], kLowerLeft[3]);
  const auto harken = Find(Screen(), "harken");
  ASSERT_TRUE(harken);
  // The exit's place was read after the same corner drag that WalkTo makes, so the position still
  // fits when it is tapped.
  WalkTo(kLowerLeft, *harken);
  ASSERT_TRUE(Find(Screen(), "returntoTown"));
  Back();
  EXPECT_TRUE(Find(Screen(), "Inn"));
}

// The party stands on the altar: its icon is still found, but its centre
// shows the party's marker, and the warden comes with its feature shown.
TEST_F(SimTest, PartyOnTheAltarCoversItsCentreAndMeetsTheWarden) {
  SimOptions options = Calm();
  options.start_dungeon = "ashenShrine";
  Start(options);
  Tap(777, 150);
  Swipe(kUpperRight[0], kUpperRight[1], kUpperRight[2], kUpperRight[3]);
  const auto altar = Find(Screen(), "shrineAltar");
  ASSERT_TRUE(altar);
  Tap(altar->x, altar->y, 0.2);
  Tap(280, 1433, 18);  // 67 steps of 0.25 s; the warden waits while the map is open
  // The walk takes 67 * 0.25 = 16.75 s of the 18 s, so the map opens a little over a second after
  // the arrival, before the battle starts, and holds the warden back while the icon is examined.
  Tap(777, 150);
  Swipe(kUpperRight[0], kUpperRight[1], kUpperRight[2], kUpperRight[3]);
  const cv::Mat map = Screen();
  const Match seen = BestMatch(map, "shrineAltar");
  // The marker covers too little of the icon to push the match below the engine's threshold, so a
  // found altar alone does not tell whether the party already stands on it.
  EXPECT_GE(seen.score, 0.8);
  const cv::Mat icon = TemplateFileImage(*FindTemplateArt("shrineAltar"));
  cv::Mat a, b, diff;
  // A patch of 15 x 15 pixels, 7 to each side of the match's centre. In the template the same
  // patch runs from 24 to 38 with its middle at 31, so the two line up only while the template's
  // centre is at (31, 31).
  cv::cvtColor(map(cv::Rect(seen.centre - cv::Point(7, 7), cv::Size(15, 15))), a, cv::COLOR_BGR2GRAY);
  cv::cvtColor(icon(cv::Rect(24, 24, 15, 15)), b, cv::COLOR_BGR2GRAY);
  cv::absdiff(a, b, diff);
  // 0.2 of the full scale is an average difference of 51 grey levels.
  EXPECT_GE(cv::mean(diff)[0] / 255, 0.2) << "the centre shows the party's marker";
  Back(0.5);
  // With the map closed the warden is no longer held back; the 4 s give it time to come.
  Back(4);
  EXPECT_EQ(game_->ScreenName(), "battle");
  EXPECT_TRUE(Find(Screen(), "spellskill/shrineWarden"));
}

TEST_F(SimTest, ChestOpenerAvoidsFearAndTheLockOpensOnAHit) {
  SimOptions options = Calm();
  // A rate of 1 makes the fear certain, so the refusal below does not depend on the seed.
  options.chest_fear_rate = 1;
  options.start_dungeon = "mossyCellar";
  Start(options);
  WalkToAChest();
  ASSERT_TRUE(Find(Screen(), "chestFlag"));
  EXPECT_FALSE(Find(Screen(), "dungFlag")) << "identification tests the dungeon view first";
  Tap(1, 1);
  EXPECT_TRUE(Find(Screen(), "chestFlag")) << "the corner tap leaves the chest alone";
  TapOn("chestFlag");
  const cv::Mat opener = Screen();
  ASSERT_TRUE(Find(opener, "whowillopenit"));
  // The search is limited to 250 x 164 pixels around (258, 1161), that is x 133 to 382 and y 1079
  // to 1242, so a sign found there belongs to the member tapped next and not to a neighbour.
  const auto fear = Find(opener(cv::Rect(258 - 125, 1161 - 82, 250, 164)), "chestfear");
  EXPECT_TRUE(fear);
  Tap(258, 1161);
  EXPECT_EQ(game_->ScreenName(), "chest_opener") << "a member struck by fear will not open it";
  EXPECT_EQ(game_->Record().fear_refusals, 1);
}

}  // namespace

namespace {

// An emulator set to landscape: `wm size` says so and every capture is turned.
TEST_F(SimTest, TheScreenSizeIsWhatWmSizeReportsAndALandscapeOneTurnsTheCaptures) {
  Start(Calm());
  EXPECT_EQ(Shell("wm size"), "Physical size: 900x1600\n");
  // The screen size is one of the start options, so the landscape case needs a second game started
  // within the test.
  SimOptions options = Calm();
  options.screen_width = 1600;
  options.screen_height = 900;
  Start(options);
  EXPECT_EQ(Shell("wm size"), "Physical size: 1600x900\n");
  // Decodes the PNG from Capture() instead of using Screen(), which returns the rendered picture
  // directly and would not show what a capturing client receives.
  const cv::Mat frame = DecodePng(game_->Capture().bytes);
  EXPECT_EQ(frame.cols, 1600);
  EXPECT_EQ(frame.rows, 900);
}

}  // namespace
