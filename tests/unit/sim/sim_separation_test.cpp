// The cave of separation: the floor marker the map shows on each floor, the
// people met on the floors shown as screens that are no dungeon screen, the
// quests not taken found only through the red filter, the guild's request
// after the chapter's leap, and a game killed halfway through a walk.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// A map point of the quest and the drag it is tapped after.
struct Point {
  std::string corner;
  cv::Point at;
};

const Point kDownTo2{"右上", {72, 342}}, kDownTo3{"左上", {720, 822}};
const Point kUpTo2{"左下", {827, 547}}, kUpTo1{"左上", {666, 448}};

// The template matched as it is, without the filter the engine searches it through.
double PlainScore(const cv::Mat& frame, const std::string& name) {
  cv::Mat scores;
  cv::matchTemplate(frame, TemplateFileImage(ArtFor(name)), scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::minMaxLoc(scores, nullptr, &best);
  return best;
}

class CaveOfSeparation : public SimTest {
 protected:
  void StartInTheCave(SimOptions options = Calm()) {
    options.start_dungeon = "caveOfSeparation";
    Start(options);
  }
  void WalkOnMap(const Point& point) {
    Tap(777, 150);
    WalkTo(CornerDrag(point.corner), point.at);
  }
  // The floor markers the map shows, "stair_1" to "stair_3".
  std::vector<std::string> MarkersOnTheMap() {
    Tap(777, 150);
    const cv::Mat map = Screen();
    Back();
    std::vector<std::string> markers;
    for (int floor = 1; floor <= 3; ++floor) {
      const std::string marker = fmt::format("stair_{}", floor);
      if (Find(map, marker)) markers.push_back(marker);
    }
    return markers;
  }
};

TEST_F(CaveOfSeparation, TheMapShowsTheMarkerOfTheFloorThePartyIsOn) {
  StartInTheCave();
  EXPECT_EQ(MarkersOnTheMap(), std::vector<std::string>{"stair_1"});
  const std::vector<std::pair<Point, std::string>> stairs = {
      {kDownTo2, "stair_2"}, {kDownTo3, "stair_3"}, {kUpTo2, "stair_2"}, {kUpTo1, "stair_1"}};
  for (const auto& [stair, marker] : stairs) {
    SCOPED_TRACE(marker);
    WalkOnMap(stair);
    EXPECT_EQ(MarkersOnTheMap(), std::vector<std::string>{marker});
  }
  EXPECT_EQ(game_->Record().floors, (std::vector<int>{1, 2, 3, 2, 1}));
}

struct Meeting {
  std::vector<Point> way;  // stairs down on the way to its floor
  Point at;
  std::string scene, sprite;
  bool any_tap;  // false: only its option closes it
};

TEST_F(CaveOfSeparation, ThePeopleMetAreNoDungeonScreensAndEachIsMetOnceAVisit) {
  const Meeting meetings[] = {
      {{}, {"右上", {605, 501}}, "cos_take_him", "COS/takehimwithyou", false},
      {{kDownTo2}, {"右上", {446, 1088}}, "cos_ena", "COS/EnaTheAdventurer", true},
      {{kDownTo2, kDownTo3}, {"左下", {185, 1185}}, "cos_request_was_for", "COS/requestwasfor", false},
  };
  for (const Meeting& m : meetings) {
    SCOPED_TRACE(m.scene);
    StartInTheCave();
    for (const Point& stair : m.way) WalkOnMap(stair);
    WalkOnMap(m.at);
    ASSERT_EQ(game_->ScreenName(), m.scene);
    const cv::Mat met = Screen();
    EXPECT_TRUE(Find(met, m.sprite));
    for (const char* flag :
         {"combatActive", "dungFlag", "chestFlag", "whowillopenit", "mapFlag", "combatActive_2"})
      EXPECT_FALSE(Find(met, flag)) << flag;
    Back();
    Tap(1, 1);
    if (!m.any_tap) {
      EXPECT_EQ(game_->ScreenName(), m.scene) << "only its option answers it";
      TapOn(m.sprite);
    }
    Tap(1, 1);
    EXPECT_EQ(game_->ScreenName(), "dungeon");
    EXPECT_EQ(game_->Record().met, std::vector<std::string>{m.scene});
    // Off the spot and back on it: no second meeting this visit.
    WalkOnMap({"左上", {720, 1100}});
    WalkOnMap(m.at);
    EXPECT_EQ(game_->ScreenName(), "dungeon");
  }
}

TEST_F(CaveOfSeparation, TheQuestsNotTakenAreFoundOnlyThroughTheRedFilter) {
  SimOptions options = Calm();
  options.start_scene = "cos_arnas_past";
  Start(options);
  const std::string mark = "COS/didnottakethequest";
  EXPECT_GE(PlainScore(Screen(), mark), 0.8) << "the look-alike takes in a plain search";
  for (int left = 3; left > 0; --left) {
    SCOPED_TRACE(left);
    const auto found = Find(Screen(), mark);  // through the filter, as the engine searches it
    ASSERT_TRUE(found);
    Tap(found->x, found->y);
  }
  const cv::Mat done = Screen();
  EXPECT_FALSE(Find(done, mark));
  EXPECT_GE(PlainScore(done, mark), 0.8) << "the look-alike stays";
  EXPECT_EQ(game_->Record().marked, std::vector<std::string>(3, mark));
  Back();
  EXPECT_EQ(game_->ScreenName(), "cos_leap_confirm");
}

TEST_F(CaveOfSeparation, TheGuildAsksForEnaAfterTheLeapToItsChapterOnly) {
  SimOptions options = Calm();
  options.start_scene = "cos_leap_confirm";
  Start(options);
  const auto to_the_guild = [this] {
    TapOn("guild");
    return game_->ScreenName();
  };
  TapOn("leap");
  Relaunch();  // after the leap a relaunched game is at the fortress
  Tap(1, 1);
  ASSERT_EQ(game_->ScreenName(), "fortress_town");
  Tap(60, 1185);
  TapOn("intoWorldMap");
  Swipe(450, 150, 500, 150);
  TapOn("RoyalCityLuknalia", 4);
  ASSERT_EQ(game_->ScreenName(), "royal_city");
  EXPECT_EQ(to_the_guild(), "cos_guild");
  TapOn("COS/Okay");
  Tap(1, 1);
  ASSERT_EQ(game_->ScreenName(), "royal_city");
  EXPECT_EQ(to_the_guild(), "guild_hall") << "the request is answered";
  EXPECT_EQ(game_->Record().requests, std::vector<std::string>{"COS/Okay"});
}

TEST_F(CaveOfSeparation, AGameKilledHalfwayThroughAWalkRelaunchesWithThePartyWhereItWasCut) {
  StartInTheCave();
  const Point first{"右下", {232, 440}}, second{"右下", {819, 707}};
  WalkOnMap(first);
  game_->Arm(*ParseFaultScript("kill walk 1\n"));  // counted from now: the next walk
  Tap(777, 150);
  Swipe(kLowerRight[0], kLowerRight[1], kLowerRight[2], kLowerRight[3]);
  Tap(second.at.x, second.at.y, 0.2);
  Tap(280, 1433, 8);
  ASSERT_EQ(game_->ScreenName(), "home");
  EXPECT_EQ(game_->Record().faults, std::vector<std::string>{"kill"});
  Relaunch();
  Tap(1, 1);
  ASSERT_EQ(game_->ScreenName(), "dungeon");
  Tap(777, 150);
  Swipe(kLowerRight[0], kLowerRight[1], kLowerRight[2], kLowerRight[3]);
  const cv::Mat map = Screen();
  EXPECT_FALSE(MarkerAt(map, first.at));
  EXPECT_FALSE(MarkerAt(map, second.at));
  Back();
  WalkOnMap(second);
  Tap(777, 150);
  Swipe(kLowerRight[0], kLowerRight[1], kLowerRight[2], kLowerRight[3]);
  EXPECT_TRUE(MarkerAt(Screen(), second.at)) << "the walk goes on from where it was cut";
}

}  // namespace
