// The labyrinth of Fordraig on the simulated game: its walls offer
// "fordraig/TryPushingIt" only after the push (a drag along the top of the
// view, then taps through the party's talk), its staircases stand at the
// quest's map points, and the two stretches the quest walks on its fourth
// floor each meet one battle and end in a dagger dialogue.
#include <string>
#include <vector>

#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kPush = "fordraig/TryPushingIt";

class FordraigLabyrinth : public SimTest {
 protected:
  void SetUp() override {
    SimOptions options = Calm();
    options.start_dungeon = "fordraig";
    options.battle_phases_min = options.battle_phases_max = 1;
    Start(options);
  }
  // The map opened, the corner's drag made, the point walked to.
  void WalkThere(const int (&drag)[4], cv::Point point) {
    Tap(777, 150);
    WalkAllTheWay(drag, point);
  }
  // Looks at the map after the corner's drag.
  cv::Mat MapAfter(const int (&drag)[4]) {
    Tap(777, 150);
    Swipe(drag[0], drag[1], drag[2], drag[3]);
    return Screen();
  }
  // Walks there and sees the party's marker at the point on the map.
  void Reach(const int (&drag)[4], cv::Point point) {
    SCOPED_TRACE(point);
    WalkThere(drag, point);
    ASSERT_EQ(game_->ScreenName(), "dungeon");
    EXPECT_TRUE(MarkerAt(MapAfter(drag), point));
    Back();
  }
  void TakeStair(const int (&drag)[4], cv::Point point, const std::string& icon) {
    SCOPED_TRACE(point);
    EXPECT_TRUE(IconAt(MapAfter(drag), icon, point)) << "before";
    WalkAllTheWay({0, 0, 0, 0}, point);
    EXPECT_FALSE(IconAt(MapAfter(drag), icon, point)) << "after";
    Back();
  }
  void Push() {
    Swipe(100, 250, 800, 250);
    for (int i = 0; i < 3; ++i) Tap(400, 800);
  }
  void PushThrough() {
    Push();
    TapOn(kPush);
    ASSERT_EQ(game_->ScreenName(), "dungeon");
  }
};

TEST_F(FordraigLabyrinth, TheWallOffersToPushOnlyAfterTheDragAndTheTalk) {
  WalkThere(kUpperLeft, {721, 448});
  Push();
  EXPECT_EQ(game_->ScreenName(), "dungeon") << "no wall here";
  WalkThere(kUpperLeft, {720, 608});
  ASSERT_EQ(game_->ScreenName(), "dungeon");
  ASSERT_TRUE(Find(Screen(), "dungFlag")) << "the wall holds the party in the view";
  // Neither half of the push alone brings up the option.
  for (int i = 0; i < 3; ++i) Tap(400, 800);
  EXPECT_FALSE(Find(Screen(), kPush));
  Swipe(100, 250, 800, 250);
  EXPECT_EQ(game_->ScreenName(), "fordraig_wall");
  EXPECT_FALSE(Find(Screen(), kPush));
  Tap(400, 800);
  Tap(400, 800);
  EXPECT_FALSE(Find(Screen(), kPush)) << "the talk has a third page";
  Tap(400, 800);
  EXPECT_TRUE(Find(Screen(), kPush));
  EXPECT_EQ(game_->Record().traps, 0);
  TapOn(kPush);
  EXPECT_EQ(game_->ScreenName(), "dungeon");
  EXPECT_EQ(game_->Record().traps, 1);
}

// The quest's path, step by step: each point where its table taps it after
// its corner drag, each staircase shown there until taken, a battle on each
// stretch of the fourth floor and a dagger dialogue at its end, the way out.
TEST_F(FordraigLabyrinth, TheQuestsPathRunsPastTwoWallsDownToTheDaggerAndOut) {
  Reach(kUpperLeft, {721, 448});
  Reach(kUpperLeft, {720, 608});
  ASSERT_NO_FATAL_FAILURE(PushThrough());
  TakeStair(kUpperLeft, {721, 236}, "stair_down");
  Reach(kLowerLeft, {240, 921});
  ASSERT_NO_FATAL_FAILURE(PushThrough());
  Reach(kLowerLeft, {33, 1238});
  TakeStair(kLowerLeft, {453, 1027}, "stair_down");
  Reach(kLowerLeft, {187, 1027});
  TakeStair(kLowerLeft, {80, 1026}, "stair_teleport");
  struct Stretch {
    cv::Point end;
    std::string dialogue, option;
  };
  for (const Stretch& stretch : {Stretch{{508, 1025}, "fordraig_dagger", "fordraig/thedagger"},
                                 Stretch{{720, 1025}, "fordraig_insert", "fordraig/InsertTheDagger"}}) {
    SCOPED_TRACE(stretch.dialogue);
    WalkThere(kLowerLeft, stretch.end);
    ASSERT_EQ(game_->ScreenName(), "battle");
    ASSERT_NO_FATAL_FAILURE(WinBattle());
    WalkThere(kLowerLeft, stretch.end);
    ASSERT_EQ(game_->ScreenName(), stretch.dialogue);
    Tap(1, 1);
    EXPECT_EQ(game_->ScreenName(), stretch.dialogue) << "only the option answers";
    TapOn(stretch.option);
    Reach(kLowerLeft, stretch.end);
  }
  TakeStair(kUpperLeft, {665, 395}, "stair_teleport");
  TapOn("leaveDung");
  ASSERT_EQ(game_->ScreenName(), "fordraig_exit");
  TapOn("returnText");
  EXPECT_EQ(game_->ScreenName(), "world_map_luknalia");
  const SimRecord record = game_->Record();
  EXPECT_EQ(record.traps, 2);
  EXPECT_EQ(record.battles, 2);
  EXPECT_EQ(record.laps, 1);
  EXPECT_EQ(record.floors, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(record.met, (std::vector<std::string>{"fordraig_dagger", "fordraig_insert"}));
}

}  // namespace
