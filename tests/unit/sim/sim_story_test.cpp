// The story scenes played as the scripted quests' step tables play them: a
// whole "7000G" lap and a whole visit of the trade waterway's spot, each step
// needing the fallback the table gives it; a relaunch resuming the stage it
// interrupted; faults shown on scenes.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "sim/sim_scene.h"
#include "sim/template_art.h"
#include "tests/unit/sim/story_steps.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Plays tables of steps against the simulated game and checks where it ends up and what it
// recorded. GoldLap and RepelVisit build lists of named stages, PlayStages hands their steps to
// the fixture, and the tests then read the screen name and the game's record. The stages of a list
// share one game, so each starts on the screen the one before left and their order matters. The
// last test leaves the fixture aside: it goes through the scene table itself, with a fresh game
// for each lead, all on one virtual clock.
struct Stage {
  // Shown in failure traces, and searched for by the tests that cut a lap in two: "stage 3" and
  // "stage -1" must keep the spelling GoldLap gives them.
  std::string name;
  std::vector<Step> steps;
};

// The tap that turns a page, and the fallback of many steps for getting past whatever stands in
// the way.
const cv::Point kCorner{1, 1};

// The "7000G" lap: the first stepMain, the way to the royal city, the
// second stepMain's stages -1 to 5. From the ruins the cursed wheel is
// reached through the first step's fallback.
std::vector<Stage> GoldLap(bool from_ruins) {
  using V = std::vector<Nudge>;
  const std::string fortress_arrival = "FortressArrival";
  // A fallback is a string, naming a template or holding a whole input command, or a point to tap.
  // The closing flag of a look says whether it must need its fallback. That is why from_ruins goes
  // into the first step: on the time leap screen the wheel is in sight at once, from the ruins it
  // is not.
  return {
      {"cursed wheel",
       {LookTap({"cursedWheel_timeLeap"}, V{std::string("ruins"), std::string("cursedWheel"), kCorner}, 1,
                from_ruins),
        LookTap({"cursedwheel_impregnableFortress"}, V{std::string("cursedWheelTapRight"), kCorner}, 1),
        TapIfSeen(fortress_arrival, false), SwipeCommand("input swipe 450 1200 450 200"),
        LookTap({fortress_arrival}, V{std::string("input swipe 50 1200 50 1300")}, 1),
        TapIfSeen("leap", true), Pause(2), TapIfSeen(fortress_arrival, false), TapIfSeen("leap", false),
        Pause(10)}},
      {"return to the fortress",
       {Look({"Inn"},
             V{std::string("returntotown"), std::string("returnText"), std::string("leaveDung"),
               std::string("blessing"), kCorner},
             2)}},
      {"to the royal city",
       {LookTap({"intoWorldMap"}, V{cv::Point(40, 1184)}, 2),
        Look({"worldmapflag"}, V{std::string("intoWorldMap")}, 1, false),
        LookTap({"RoyalCityLuknalia"}, V{std::string("input swipe 450 150 500 150")}, 1),
        Look({"guild"}, V{std::string("RoyalCityLuknalia"), kCorner}, 1)}},
      {"stage -1",
       {LookTap({"guild"}, V{kCorner}, 1, false), LookTap({"7000G/illgonow"}, V{kCorner}, 1), Pause(15),
        Look({"7000G/olddist", "7000G/iminhungry"}, V{kCorner}, 2), TapIfSeen("7000G/olddist", false),
        TapIfSeen("7000G/iminhungry", true), LookTap({"7000G/olddist"}, V{kCorner}, 2)}},
      {"stage 0",
       {Pause(4), TapPoint(1, 1), TapPoint(1, 1), Pause(8), LookTap({"7000G/royalcapital"}, V{kCorner}, 2),
        Look({"intoWorldMap"}, V{kCorner}, 2)}},
      {"stage 1",
       {Look({"fastforward"}, V{cv::Point(450, 1111)}, 0),
        Look({"intoWorldMap"}, V{std::string("7000G/why"), kCorner}, 2)}},
      {"stage 2",
       {Look({"fastforward"}, V{cv::Point(200, 1180)}, 0),
        Look({"intoWorldMap"}, V{std::string("7000G/why"), kCorner}, 2)}},
      {"stage 3",
       {Look({"fastforward"}, V{cv::Point(680, 1200)}, 0),
        LookTap({"7000G/leavethechild"}, V{std::string("7000G/why"), kCorner}, 2)}},
      {"stage 4", {LookTap({"7000G/icantagreewithU"}, V{kCorner}, 1)}},
      {"stage 5",
       {LookTap({"7000G/illgo"}, V{kCorner, std::string("7000G/olddist")}, 1),
        LookTap({"7000G/noeasytask"}, V{kCorner}, 1), Look({"ruins"}, V{kCorner}, 1)}},
  };
}

class StoryScenes : public StoryTest {
 protected:
  // A fatal failure inside Play returns from Play alone, so it is asked for after each stage: the
  // later stages would otherwise run on the wrong screen and bury the first error. Callers have to
  // ask again for the same reason.
  void PlayStages(const std::vector<Stage>& stages) {
    for (const Stage& stage : stages) {
      SCOPED_TRACE(stage.name);
      Play(stage.steps);
      if (HasFatalFailure()) return;
    }
  }
  // The scenes gone to since the `from`-th screen change.
  std::vector<std::string> ScreensSince(std::size_t from) {
    // One copy serves both iterators, so they belong to the same vector. The clamp turns a start
    // past the end into an empty list: with 10 screens and from = 12 it gives 10, the end.
    const auto screens = game_->Record().screens;
    return {screens.begin() + static_cast<std::ptrdiff_t>(std::min(from, screens.size())), screens.end()};
  }
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Here `at` is the sprite's top left corner. The halves round down, 51 pixels giving 25, and the
// scene table test compares the result with Find's answer to the pixel.
cv::Point CentreOf(const std::string& sprite, cv::Point at) {
  const cv::Mat& image = Sprite(sprite);
  return at + cv::Point(image.cols / 2, image.rows / 2);
}

// Whether the sprite's picture is painted at its place. A scene may show a
// sprite twice, so the look stays near the place.
bool PaintedAt(const cv::Mat& frame, const std::string& sprite, cv::Point at) {
  // The sprite's own picture is matched, not a template file, so that decoys can be checked too.
  const cv::Mat& image = Sprite(sprite);
  // Four pixels of room on each side let a misplaced sprite show up as an offset; the intersection
  // keeps the area inside the frame.
  const cv::Rect around =
      cv::Rect(at - cv::Point(4, 4), image.size() + cv::Size(8, 8)) & cv::Rect(0, 0, 900, 1600);
  cv::Mat scores;
  cv::matchTemplate(frame(around), image, scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::Point loc;
  cv::minMaxLoc(scores, nullptr, &best, nullptr, &loc);
  // The score alone would accept a sprite a few pixels off. For a sprite at 100,200 the area
  // starts at 96,196 and the best match must lie at 4,4; at 2,200 the area is cut to start at
  // 0,196 and the match must lie at 2,4.
  return best >= 0.8 && loc + around.tl() == at;
}

TEST_F(StoryScenes, TwoGoldLapsFromTheTimeLeapScreenEachPay7000AndEndAtTheRuins) {
  SimOptions options = Calm();
  options.start_scene = "time_leap";
  Start(options);
  ASSERT_TRUE(Find(Screen(), "cursedWheel_timeLeap"));
  for (int lap = 1; lap <= 2; ++lap) {
    SCOPED_TRACE(lap);
    // The first lap starts on the time leap screen and the second where the first ended, at the
    // ruins, so from_ruins holds from lap 2 on.
    PlayStages(GoldLap(lap > 1));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game_->ScreenName(), "ruins");
    // The record adds up over the laps: 7000 after the first, 14000 after the second.
    EXPECT_EQ(game_->Record().gold, 7000 * lap);
  }
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.relaunches, 0);
  // Stage -1 accepts either of two replies; this shows that the route through the hungry one was
  // really taken.
  EXPECT_TRUE(Has(record.screens, "princess_hungry"));
}

TEST_F(StoryScenes, ARelaunchDuringStageThreeResumesAtStageThreesStart) {
  SimOptions options = Calm();
  options.start_scene = "ruins";
  Start(options);
  std::vector<Stage> lap = GoldLap(true);
  const auto stage3 =
      std::find_if(lap.begin(), lap.end(), [](const Stage& s) { return s.name == "stage 3"; });
  // The range stops before stage 3, whose first step is then played alone, so that the relaunch
  // falls in the middle of the stage.
  PlayStages({lap.begin(), stage3});
  Play({stage3->steps.front()});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(game_->ScreenName(), "princess_3");
  // Taken before the relaunch, so that the list cut from here starts with the relaunch's own
  // screens.
  const std::size_t before = game_->Record().screens.size();
  Relaunch();
  // Stage 3 is played again from its first step, which works because the story resumes at
  // capital_3 and not at the princess's scene it was cut in.
  PlayStages({stage3, lap.end()});
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> after = ScreensSince(before);
  ASSERT_GE(after.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4),
            (std::vector<std::string>{"home", "splash", "title", "capital_3"}));
  // The list runs to the end of the lap, so this also rules out a later step falling back to an
  // earlier stage.
  for (const char* earlier : {"capital_2", "princess_2", "capital_1", "royal_city"}) {
    EXPECT_FALSE(Has(after, earlier)) << earlier;
  }
  EXPECT_EQ(game_->Record().gold, 7000);
  EXPECT_EQ(game_->ScreenName(), "ruins");
}

// Resume points: where each story leaves a relaunched game.
TEST_F(StoryScenes, ARelaunchResumesAtTheStartOfThePlaceItInterrupted) {
  // Each pair holds the scene the game is relaunched in and the place it must come back to. Some
  // scenes resume at themselves, others at the place their passage set out from.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"time_leap", "time_leap"},
      {"fortress_chapter_arrival", "ruins"},
      {"leaping", "fortress_town"},
      {"world_map_luknalia", "fortress_town"},
      {"luknalia_road", "royal_city"},
      {"princess_meal", "royal_city"},
      {"old_district_journey", "old_district_talk"},
      {"princess_2_why", "capital_2"},
      {"princess_illgo", "princess_request_talk"},
      {"waterway_districts", "town"},
  };
  for (const auto& [at, resumed] : cases) {
    SimOptions options = Calm();
    options.start_scene = at;
    Start(options);
    ASSERT_EQ(game_->ScreenName(), at);
    Relaunch();
    // A relaunch stops at the title, and this tap leads on into the story.
    Tap(1, 1);
    EXPECT_EQ(game_->ScreenName(), resumed) << "relaunched at " << at;
  }
}

// The repel routine's visit with a rest interval of 2: the inn, the waterway,
// the spot, two cycles of two battles, the walk back and out.
std::vector<Stage> RepelVisit() {
  using V = std::vector<Nudge>;
  // Any of these three means that the drag was answered: the challenge's option or one of the two
  // battle flags.
  const std::vector<std::string> battle = {"icanstillgo", "combatActive", "combatActive_2"};
  const V drag_up = {std::string("input swipe 400 400 400 100"), kCorner};
  // The first battle has to be called up by the drag. Tapping "icanstillgo" after it brings the
  // second by itself, so that look must do without its fallback, and "letswithdraw" then closes
  // the cycle.
  const std::vector<Step> cycle = {LookTap(battle, drag_up, 1),
                                   Pause(1),
                                   BattleLoop(),
                                   TapIfSeen("icanstillgo", true),
                                   LookTap(battle, drag_up, 1, false),
                                   Pause(1),
                                   BattleLoop(),
                                   TapIfSeen("letswithdraw", true),
                                   Pause(1)};
  // The cycle is listed twice, which makes 2 x 2 = 4 battles. It has to follow the walk to
  // 186,813, since the drag calls up a battle at that spot and not at the way in.
  return {
      {"inn",
       {Look({"OK"}, V{std::string("Inn"), std::string("Stay"), std::string("Economy"), kCorner}, 2),
        Look({"Stay"}, V{std::string("OK"), cv::Point(299, 1464)}, 2), BackKey()}},
      {"into the waterway",
       {LookTap({"TradeWaterway"}, V{std::string("EdgeOfTown")}, 1), Look({"7thDist"}, V{kCorner}, 1),
        Look({"dungFlag"}, V{std::string("7thDist"), std::string("GotoDung"), kCorner}, 1)}},
      {"to the spot", {Explore("左下", {559, 599}), Explore("左下", {186, 813})}},
      {"at the spot", {Look({"dungFlag"}, V{std::string("return"), kCorner}, 1)}},
      {"cycle 1", cycle},
      {"cycle 2", cycle},
      {"back", {Explore("左上", {612, 448})}},
      {"out",
       {LookTap({"returnText"}, V{kCorner, std::string("leaveDung"), std::string("return")}, 3),
        Look({"Inn"}, V{std::string("return"), kCorner}, 1, false)}},
  };
}

TEST_F(StoryScenes, ARepelVisitFightsTwoBattlesACycleAndWalksBackOut) {
  SimOptions options = Calm();
  // One or two phases a battle, so the battle loop has to cope with both lengths.
  options.battle_phases_min = 1;
  options.battle_phases_max = 2;
  options.fast_forward_off_at_launch = true;  // the looks switch it on, as the engine's do
  Start(options);
  PlayStages(RepelVisit());
  ASSERT_FALSE(HasFatalFailure());
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.battles, 4);
  EXPECT_EQ(record.rests, 1);
  EXPECT_EQ(record.laps, 1);
  EXPECT_EQ(game_->ScreenName(), "town");
  EXPECT_TRUE(Has(record.screens, "waterway_exit"));
}

// Away from its spot the waterway's drag does nothing, and the walk there
// meets no battle of the spot's kind.
TEST_F(StoryScenes, OnlyTheSpotTurnsTheUpwardDragIntoABattle) {
  SimOptions options = Calm();
  options.start_dungeon = "tradeWaterway";
  Start(options);
  ASSERT_TRUE(Find(Screen(), "leaveDung")) << "the way out shows where the party came in";
  // The same drag that brings the battle below, sent first at the way in, so that the place is
  // what makes the difference.
  Swipe(400, 400, 400, 100);
  EXPECT_EQ(game_->ScreenName(), "dungeon");
  Tap(777, 150);
  WalkTo(kLowerLeft, {186, 813});
  EXPECT_FALSE(Find(Screen(), "leaveDung"));
  // The same line drawn the other way. It has to come before the upward drag, which leaves the
  // dungeon screen for the battle.
  Swipe(400, 100, 400, 400);
  EXPECT_EQ(game_->ScreenName(), "dungeon") << "a downward drag is no challenge";
  Swipe(400, 400, 400, 100);
  EXPECT_EQ(game_->ScreenName(), "battle");
}

TEST_F(StoryScenes, AScreenTriggerOnASceneShowsItsFaultThere) {
  SimOptions options = Calm();
  options.start_scene = "ruins";
  // Each line waits for its own screen, so the faults strike in the order of the story and not of
  // the script: the guild hall comes in stage -1, princess_2_why in stage 2. The record below
  // therefore lists "nowhere" before "retry".
  options.faults = *ParseFaultScript("retry screen 1 on=princess_2_why\nnowhere screen 1 on=guild_hall\n");
  Start(options);
  std::vector<Stage> lap = GoldLap(true);
  const auto stage_minus1 =
      std::find_if(lap.begin(), lap.end(), [](const Stage& s) { return s.name == "stage -1"; });
  PlayStages({lap.begin(), stage_minus1});
  ASSERT_FALSE(HasFatalFailure());
  // Stage -1's first step taps the guild: the game goes nowhere.
  TapOn("guild");
  ASSERT_EQ(game_->ScreenName(), "blank");
  // A tap does not lead out of the blank screen, so the test relaunches before it plays on.
  Tap(1, 1);
  EXPECT_EQ(game_->ScreenName(), "blank");
  Relaunch();
  // The iterator points into `lap`, so this changes the very table played next. The flag was false
  // because the stage before ends with the guild in sight.
  stage_minus1->steps.front().needs_fallback = true;  // the title shows first
  PlayStages({stage_minus1, lap.end()});
  ASSERT_FALSE(HasFatalFailure());
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.faults, (std::vector<std::string>{"nowhere", "retry"}));
  EXPECT_EQ(record.gold, 7000);
  EXPECT_GE(std::count(record.commands.begin(), record.commands.end(), "input tap 1 1"), 1);
}

// Every scene paints what it shows where it says, and every tap, swipe,
// back key and elapsed time of the table leads to a place the game can show.
TEST(StoryTable, EveryScenePaintsItsSpritesAndEveryLeadArrivesSomewhere) {
  std::vector<std::string> names;
  for (const Scene& scene : Scenes()) {
    EXPECT_FALSE(Has(names, scene.name)) << scene.name << " twice";
    names.push_back(scene.name);
  }
  EXPECT_EQ(names, SceneNames());
  const auto clock = std::make_shared<VirtualClock>();
  // A lead takes the game away from its scene, so each one is tried on a new game started there.
  const auto start_at = [&clock](const Scene& scene) {
    SimOptions options = Calm();
    options.start_scene = scene.name;
    return std::make_unique<SimGame>(clock, options);
  };
  const auto arrives = [](SimGame& game, const std::string& how) {
    // The fault parser serves as the list of known places: a script naming an unknown one is
    // refused and fails the check. Rendering then shows that the place can be drawn.
    const std::string name = game.ScreenName();
    EXPECT_TRUE(ParseFaultScript("retry screen 1 on=" + name))
        << how << " leads to " << name << ", no place a fault names";
    EXPECT_EQ(game.Render().size(), cv::Size(900, 1600)) << how;
  };
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    EXPECT_TRUE(scene.resume.empty() || FindScene(scene.resume)) << scene.resume;
    const cv::Mat frame = start_at(scene)->Render();
    for (const auto& [sprite, at] : scene.shows) {
      EXPECT_TRUE(PaintedAt(frame, sprite, at)) << sprite << " at " << at;
      // Twins match equally well, so Find may answer with either; the exact centre is asked only
      // of a sprite shown once.
      const auto times = std::count_if(scene.shows.begin(), scene.shows.end(),
                                       [&](const auto& shown) { return shown.first == sprite; });
      if (sprite.starts_with(kDecoyPrefix) || times > 1)
        continue;  // a decoy has no template; twins share one
      const auto seen = Find(frame, sprite);
      ASSERT_TRUE(seen) << sprite;
      EXPECT_EQ(*seen, CentreOf(sprite, at)) << sprite;
    }
    for (const SceneTap& tap : scene.taps) {
      auto game = start_at(scene);
      // Without a sprite the middle of the area is tapped: corners 100,200 and 400,300 give
      // 250,250. A tap tied to a sprite goes to the centre of its first showing instead, and that
      // corner is kept to check a marker afterwards.
      cv::Point p = (tap.area.tl() + tap.area.br()) / 2;
      cv::Point shown_at;
      for (const auto& [sprite, at] : scene.shows) {
        if (tap.sprite.empty() || sprite != tap.sprite) continue;
        p = CentreOf(sprite, at);
        shown_at = at;
        break;
      }
      game->Shell(fmt::format("input tap {} {}", p.x, p.y));
      // A marker's tap stays on the scene and takes the marker off, so the checks for having left
      // are skipped.
      if (tap.lead.kind == LeadKind::Mark) {
        EXPECT_EQ(game->ScreenName(), scene.name) << "the marker at " << p;
        EXPECT_FALSE(PaintedAt(game->Render(), tap.sprite, shown_at)) << "the marker at " << p << " is off";
        continue;
      }
      EXPECT_NE(game->ScreenName(), scene.name) << "the tap at " << p;
      arrives(*game, "the tap at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    if (scene.turn) {
      auto game = start_at(scene);
      // The name is checked before each tap, so no page may leave early: with 3 pages the first
      // two taps stay and the third leads on.
      for (int page = 0; page < scene.pages; ++page) {
        EXPECT_EQ(game->ScreenName(), scene.name) << "page " << page;
        game->Shell("input tap 1 1");
      }
      arrives(*game, "the last page");
    }
    if (scene.elapse) {
      auto game = start_at(scene);
      game->Shell("input tap 450 800");
      EXPECT_EQ(game->ScreenName(), scene.name) << "a passage takes no tap";
      // The game reads this same virtual clock, so the passage runs out without real waiting and
      // without any input.
      clock->Sleep(scene.seconds);
      EXPECT_NE(game->ScreenName(), scene.name) << "the passage ended";
      arrives(*game, "the passage");
    }
  }
}

}  // namespace
