// The gorgons' quest on the simulated game: the alliance's markers and their
// look-alikes under the plain and the colour-weighted searches, the markers
// tapped off one by one, and the cave's three gorgons and its way out.
#include <fmt/format.h>

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "sim/sim_scene.h"
#include "sim/template_art.h"
#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kNotTaken = "LBC/didnottakethequest", kEna = "LBC/EnaWasSaved";

// The template's best score at a place of the frame, searched plainly or in
// the frame weighted as the engine weights it for this template.
double ScoreAt(const cv::Mat& frame, const std::string& name, cv::Point at, bool weighted) {
  const TemplateArt& art = ArtFor(name);
  const cv::Rect around =
      cv::Rect(at - cv::Point(4, 4), art.size + cv::Size(8, 8)) & cv::Rect(0, 0, 900, 1600);
  const cv::Mat searched = weighted ? ApplyColourFilter(frame(around), *art.filter) : frame(around);
  cv::Mat scores;
  cv::matchTemplate(searched, TemplateFileImage(art), scores, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::minMaxLoc(scores, nullptr, &best);
  return best;
}

class GorgonScenes : public SimTest {
 protected:
  // The engine's marker loop: search the weighted capture and tap what it finds, until it finds nothing.
  int TapOffWeighted(const std::string& name) {
    int taps = 0;
    for (Match m = BestMatch(Screen(), name); m.score >= 0.8 && taps < 10; m = BestMatch(Screen(), name)) {
      Tap(m.centre.x, m.centre.y);
      ++taps;
    }
    return taps;
  }
};

struct MarkerCase {
  std::string sprite;  // as the scene shows it
  std::string templ;   // the template searched
  bool plain, weighted;
};

TEST_F(GorgonScenes, EachMarkerIsFoundOnlyByTheSearchItIsDrawnFor) {
  StartAt("lbc_alliance");
  const cv::Mat frame = Screen();
  const std::string decoy = kDecoyPrefix;
  const MarkerCase cases[] = {
      {kNotTaken, kNotTaken, false, true},
      {decoy + kNotTaken, kNotTaken, true, false},
      {kEna, kEna, false, true},
      {decoy + kEna, kEna, true, false},
  };
  const Scene& scene = *FindScene("lbc_alliance");
  for (const MarkerCase& c : cases) {
    for (const auto& [sprite, at] : scene.shows) {
      if (sprite != c.sprite) continue;
      SCOPED_TRACE(fmt::format("{} at {},{}", sprite, at.x, at.y));
      const double plain = ScoreAt(frame, c.templ, at, false), weighted = ScoreAt(frame, c.templ, at, true);
      EXPECT_EQ(plain >= 0.8, c.plain) << "plain " << plain;
      EXPECT_EQ(weighted >= 0.8, c.weighted) << "weighted " << weighted;
      // Not by a hair: a grain of difference in the game's picture must not turn the answer.
      EXPECT_GT(std::abs(plain - 0.8), 0.07) << "plain " << plain;
      EXPECT_GT(std::abs(weighted - 0.8), 0.07) << "weighted " << weighted;
    }
  }
}

TEST_F(GorgonScenes, TheWeightedSearchTapsOffTheThreeMarkersAndLeavesTheLookAlikes) {
  StartAt("lbc_alliance");
  EXPECT_EQ(TapOffWeighted(kNotTaken), 3);
  EXPECT_EQ(TapOffWeighted(kEna), 1);
  EXPECT_EQ(game_->Record().marked, (std::vector<std::string>{kNotTaken, kNotTaken, kNotTaken, kEna}));
  const cv::Mat frame = Screen();
  const std::string decoy = kDecoyPrefix;
  for (const auto& [sprite, at] : FindScene("lbc_alliance")->shows) {
    const bool look_alike = sprite.starts_with(decoy);
    const std::string templ = look_alike ? sprite.substr(decoy.size()) : sprite;
    if (templ != kNotTaken && templ != kEna) continue;
    // The look-alikes stay for the plain search; the markers are gone for the weighted one.
    EXPECT_EQ(ScoreAt(frame, templ, at, !look_alike) >= 0.8, look_alike) << sprite << " at " << at;
  }
  // Left and entered again, the list shows every marker once more.
  Back();
  EXPECT_EQ(game_->ScreenName(), "lbc_leap_confirm");
  TapOn("CSC");
  EXPECT_EQ(TapOffWeighted(kNotTaken), 3);
}

// The cave after each gorgon's corner drag: the map point, the party walked
// there, a battle on arrival; a second arrival finds the gorgon beaten.
TEST_F(GorgonScenes, ThreeGorgonsFightOnArrivalAndTheWayOutLeadsToTheRoyalCity) {
  SimOptions options = Calm();
  options.start_dungeon = "LBC";
  options.battle_phases_min = options.battle_phases_max = 1;
  Start(options);
  struct Spot {
    const int (&drag)[4];
    cv::Point point;
  };
  const Spot gorgons[] = {{kUpperLeft, {134, 342}}, {kUpperRight, {500, 395}}, {kLowerRight, {340, 1027}}};
  int beaten = 0;
  for (const Spot& spot : gorgons) {
    SCOPED_TRACE(spot.point);
    Tap(777, 150);
    WalkAllTheWay(spot.drag, spot.point);
    ASSERT_EQ(game_->ScreenName(), "battle");
    ASSERT_NO_FATAL_FAILURE(WinBattle());
    EXPECT_EQ(game_->Record().foes, ++beaten);
    Tap(777, 150);
    Swipe(spot.drag[0], spot.drag[1], spot.drag[2], spot.drag[3]);
    EXPECT_TRUE(MarkerAt(Screen(), spot.point));
    Tap(280, 1433, 3);
    EXPECT_EQ(game_->ScreenName(), "dungeon") << "a beaten gorgon stays beaten";
  }
  Tap(777, 150);
  Swipe(100, 100, 700, 1200);
  const auto way_out = Find(Screen(), "LBC/LBC_quit");
  ASSERT_TRUE(way_out);
  WalkAllTheWay({0, 0, 0, 0}, *way_out);
  EXPECT_EQ(game_->ScreenName(), "royal_city");
  EXPECT_EQ(game_->Record().laps, 1);
}

}  // namespace
