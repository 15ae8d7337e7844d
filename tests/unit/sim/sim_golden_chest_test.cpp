// The golden chest's quest on the simulated game: its request a few small
// drags above the end of the guild's list, the requests accepted at their
// spots beside their pictures, the cave's trap switch, and its four chests,
// each in the region of its own chest target after that target's drag.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

class GoldenChest : public SimTest {};

TEST_F(GoldenChest, TheRequestShowsThreeSmallDragsAboveTheListsEndAndStaysInViewAfterMore) {
  StartAt("guild_list");
  Swipe(150, 1300, 150, 200);
  ASSERT_EQ(game_->ScreenName(), "guild_list_end");
  const bool shown_after[] = {false, false, false, true, true};
  for (int drags = 0; drags < 5; ++drags) {
    EXPECT_EQ(Find(Screen(), "SSC/Request").has_value(), shown_after[drags]) << drags << " drags";
    Swipe(150, 200, 150, 250);
  }
  Swipe(150, 1000, 150, 200);
  EXPECT_FALSE(Find(Screen(), "SSC/Request")) << "a fling goes back to the end";
}

// Each quest taps its request at an offset from the picture's centre: that
// spot accepts it, the picture itself does not.
TEST_F(GoldenChest, EachRequestIsAcceptedAtItsQuestsOffsetFromThePicture) {
  struct Request {
    std::string name;
    int drags;  // small drags up from the list's end
    cv::Point offset;
  };
  const Request requests[] = {{"fordraig/RequestAccept", 0, {350, 180}},
                              {"LBC/Request", 0, {266, 257}},
                              {"SSC/Request", 3, {300, 150}}};
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    StartAt("guild_list");
    Swipe(150, 1000, 150, 200);
    for (int i = 0; i < r.drags; ++i) Swipe(150, 200, 150, 250);
    const auto at = Find(Screen(), r.name);
    ASSERT_TRUE(at);
    Tap(at->x, at->y);
    EXPECT_TRUE(game_->Record().requests.empty());
    Tap(at->x + r.offset.x, at->y + r.offset.y);
    EXPECT_EQ(game_->Record().requests, std::vector<std::string>{r.name});
    EXPECT_EQ(game_->ScreenName(), "guild_request_taken");
    Tap(1, 1);
    EXPECT_TRUE(Find(Screen(), "guildRequest"));
  }
}

TEST_F(GoldenChest, TheUpwardDragAtTheEntryOpensTheSwitchWhoseLeverTurnsTheTrapOff) {
  SimOptions options = Calm();
  options.start_dungeon = "SSC";
  Start(options);
  Swipe(450, 850, 450, 1050);
  EXPECT_EQ(game_->ScreenName(), "dungeon") << "a downward drag does nothing";
  Swipe(450, 1050, 450, 850);
  ASSERT_EQ(game_->ScreenName(), "ssc_trap_switch");
  Tap(1, 1);
  EXPECT_EQ(game_->ScreenName(), "ssc_trap_switch") << "only the lever turns it";
  Tap(445, 721);
  EXPECT_TRUE(Find(Screen(), "SSC/trapdeactived"));
  EXPECT_EQ(game_->Record().traps, 1);
  Tap(1, 1);
  EXPECT_TRUE(Find(Screen(), "dungFlag"));
}

// The engine's region list: the first rectangle searched, the others blacked out.
cv::Mat Searched(const cv::Mat& frame, const std::vector<cv::Rect>& regions) {
  cv::Mat searched = cv::Mat::zeros(frame.size(), frame.type());
  frame(regions.front()).copyTo(searched(regions.front()));
  for (std::size_t i = 1; i < regions.size(); ++i) searched(regions[i]).setTo(cv::Scalar::all(0));
  return searched;
}

// After its drag each chest target's region shows one chest, and no two show
// the same one: each target opens its own chest.
TEST_F(GoldenChest, EachChestTargetFindsOneChestInItsRegionAfterItsDrag) {
  SimOptions options = Calm();
  options.start_dungeon = "SSC";
  Start(options);
  const std::vector<cv::Rect> standard = {{0, 0, 900, 208},     {0, 1265, 900, 335}, {0, 636, 137, 222},
                                          {763, 636, 137, 222}, {336, 208, 228, 77}, {336, 1168, 228, 97}};
  struct ChestTarget {
    const int (&drag)[4];
    cv::Point corner;  // the map's corner the drag shows
    std::vector<cv::Rect> regions;
  };
  const ChestTarget targets[] = {
      {kUpperLeft, {0, 0}, {{0, 0, 900, 1600}, {640, 0, 260, 1600}, {506, 0, 200, 700}}},
      {kUpperRight, {600, 0}, {{0, 0, 900, 1600}, {0, 0, 407, 1600}}},
      {kLowerRight, {600, 900}, {{0, 0, 900, 1600}, {0, 0, 900, 800}}},
      {kLowerLeft, {0, 900}, {{0, 0, 900, 1600}, {650, 0, 250, 811}, {507, 166, 179, 165}}},
  };
  std::vector<cv::Point> on_map;
  Tap(777, 150);
  for (const ChestTarget& target : targets) {
    SCOPED_TRACE(fmt::format("{} {} {} {}", target.drag[0], target.drag[1], target.drag[2], target.drag[3]));
    std::vector<cv::Rect> regions = target.regions;
    regions.insert(regions.end(), standard.begin(), standard.end());
    Swipe(target.drag[0], target.drag[1], target.drag[2], target.drag[3]);
    const cv::Mat searched = Searched(Screen(), regions);
    const auto chest = Find(searched, "chest");
    ASSERT_TRUE(chest);
    // One chest only: blacked out where it was found, the region shows no other.
    cv::Mat rest = searched.clone();
    rest(cv::Rect(*chest - cv::Point(40, 40), cv::Size(80, 80))).setTo(cv::Scalar::all(0));
    EXPECT_FALSE(Find(rest, "chest"));
    on_map.push_back(*chest + target.corner);
  }
  for (std::size_t i = 0; i < on_map.size(); ++i) {
    for (std::size_t j = i + 1; j < on_map.size(); ++j)
      EXPECT_NE(on_map[i], on_map[j]) << "the same chest twice";
  }
}

}  // namespace
