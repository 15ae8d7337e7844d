// The fortress floor of the giant: its candelabra flickering in as many of
// every three views as the option says, the giant fought where it stands only
// while it is in, and each entry taking its own turn of the option.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Both are screen positions that hold after the upper-left drag; the giant is 54 pixels below the
// spot.
const cv::Point kSpot{560, 928}, kGiant{560, 982};

bool CandelabraShown(const cv::Mat& view) {
  return Find(view, "gaint_candelabra_1") || Find(view, "gaint_candelabra_2");
}

class GiantFloor : public SimTest {
 protected:
  // Each call starts a new game, so a test can run through several options in one loop. The list
  // holds one value for each entry to the floor.
  void StartAtTheFloor(std::vector<int> candelabra) {
    SimOptions options = Calm();
    options.start_dungeon = "fortressB7F";
    options.candelabra = std::move(candelabra);
    Start(options);
  }
  void WalkOnMap(cv::Point point) {
    Tap(777, 150);
    WalkTo(kUpperLeft, point);
  }
  // How many of `views` consecutive views show the candelabra.
  int CandelabraViews(int views) {
    int shown = 0;
    // The wait is in the loop's step, so the views are 1 s apart and the next count starts 1 s
    // after the last view of this one.
    for (int i = 0; i < views; ++i, Wait(1)) shown += CandelabraShown(Screen());
    return shown;
  }
  void FightToTheEnd() {
    for (int i = 0; i < 20 && game_->ScreenName() == "battle"; ++i) {
      // The flee button is missing while a command is under way, so an attack now would be wasted.
      // Such a wait also uses up one of the 20 rounds.
      if (!Find(Screen(), "flee")) {
        Wait(1);
        continue;
      }
      Tap(850, 1100, 0.5);
      Tap(850, 1100, 3);
    }
    ASSERT_EQ(game_->ScreenName(), "battle_result");
    Tap(1, 1);
  }
};

TEST_F(GiantFloor, TheCandelabraShowsAtTheSpotInAsManyOfEveryThreeViewsAsTheOptionSays) {
  for (int shown : {0, 1, 3}) {
    SCOPED_TRACE(fmt::format("shown in {} of 3", shown));
    StartAtTheFloor({shown});
    EXPECT_EQ(CandelabraViews(3), 0) << "away from the spot";
    WalkOnMap(kSpot);
    ASSERT_EQ(game_->ScreenName(), "dungeon");
    EXPECT_TRUE(Find(Screen(), "leaveDung")) << "the spot is a way out";
    // Any three consecutive views, wherever the flicker stands.
    for (int start = 0; start < 3; ++start) EXPECT_EQ(CandelabraViews(3), shown) << "from view " << start;
  }
}

TEST_F(GiantFloor, TheGiantIsFoughtWhereItStandsOnlyWhileItIsIn) {
  for (int shown : {0, 1}) {
    SCOPED_TRACE(fmt::format("shown in {} of 3", shown));
    StartAtTheFloor({shown});
    WalkOnMap(kSpot);
    Tap(777, 150);
    Swipe(kUpperLeft[0], kUpperLeft[1], kUpperLeft[2], kUpperLeft[3]);
    Tap(kGiant.x, kGiant.y, 0.2);
    Tap(280, 1433, 3);
    // With 0 the candelabra never shows and the giant is in, so the same walk ends in battle; with
    // 1 it is away and the party simply arrives.
    if (shown == 0) {
      ASSERT_EQ(game_->ScreenName(), "battle");
      EXPECT_TRUE(Find(Screen(), "spellskill/gaint")) << "the spell sequence's feature";
      FightToTheEnd();
      // A failed assertion in FightToTheEnd leaves only that helper, so it is checked here to stop
      // the test as well.
      ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(game_->ScreenName(), "dungeon");
    EXPECT_TRUE(Find(Screen(), "leaveDung")) << "a way out where the giant stood";
    EXPECT_EQ(game_->Record().giants, shown == 0 ? 1 : 0);
    EXPECT_EQ(game_->Record().battles, shown == 0 ? 1 : 0);
  }
}

TEST_F(GiantFloor, EachEntryTakesItsTurnOfTheOptionAndTheLastStandsForTheRest) {
  SimOptions options = Calm();
  options.candelabra = {0, 2};
  Start(options);
  // The option lists two values for three entries: the first takes 0, the second 2, and the third
  // takes the last value, 2, again.
  const std::vector<int> expected = {0, 2, 2};
  for (std::size_t entry = 0; entry < expected.size(); ++entry) {
    SCOPED_TRACE(entry + 1);
    ASSERT_EQ(game_->ScreenName(), "town");
    TapOn("EdgeOfTown");
    TapOn("impregnableFortress");
    // This entrance has a floor to choose before the way in, one tap more than EnterDungeon makes.
    TapOn("fortressb7f");
    TapOn("GotoDung");
    ASSERT_EQ(game_->ScreenName(), "dungeon");
    WalkOnMap(kSpot);
    EXPECT_EQ(CandelabraViews(3), expected[entry]);
    TapOn("leaveDung");
    ASSERT_EQ(game_->ScreenName(), "fortress_exit");
    Back();
    EXPECT_EQ(game_->ScreenName(), "fortress_exit") << "the prompt wants an answer";
    // Answering the prompt brings the party back to town, where the next round of the loop expects
    // it.
    TapOn("returnText");
  }
  EXPECT_EQ(game_->Record().laps, 3);
  // Each of the three entries adds its own floor 1 to the record, because the party never goes
  // further down.
  EXPECT_EQ(game_->Record().floors, (std::vector<int>{1, 1, 1}));
}

}  // namespace
