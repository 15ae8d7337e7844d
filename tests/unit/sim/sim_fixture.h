#pragma once
// Plays the simulated game by hand: looks for templates the way the engine
// does (TM_CCOEFF_NORMED over the frame, 0.8) and sends it device commands on
// a virtual clock.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "sim/sim_game.h"
#include "sim/template_art.h"
#include "sim/virtual_clock.h"

namespace tarnell::tests {

struct Match {
  cv::Point centre;
  double score = 0;
};

// The template of a name, found ignoring letter case as the engine finds its
// files; throws std::out_of_range for a name outside the set.
const sim::TemplateArt& ArtFor(const std::string& name);
// Best match of a template file in the frame (filtered first where the engine filters).
Match BestMatch(const cv::Mat& frame, const std::string& name);
std::optional<cv::Point> Find(const cv::Mat& frame, const std::string& name);
// The party marker inside the 66 x 66 probe around a map point, as the map search looks for it.
bool MarkerAt(const cv::Mat& frame, cv::Point point);
bool IconAt(const cv::Mat& frame, const std::string& name, cv::Point point);

// A game without chance events: no encounters, fear or shortages, fast-forward on.
sim::SimOptions Calm();

class SimTest : public ::testing::Test {
 protected:
  void Start(sim::SimOptions options = {});
  // A calm game that starts at a story scene.
  void StartAt(const std::string& scene);
  void Tap(int x, int y, double wait = 1);
  // Taps the template's centre; fails the test when it is not on screen.
  void TapOn(const std::string& name, double wait = 1);
  void Back(double wait = 1);
  void Swipe(int x1, int y1, int x2, int y2, double wait = 2);
  void Wait(double seconds) { clock_->Sleep(seconds); }
  cv::Mat Screen() { return game_->Render(); }
  std::string Shell(const std::string& command) { return game_->Shell(command).output; }
  // The engine's game restart: force-stop, 2 s, start, 10 s (the title shows).
  void Relaunch();
  // Waits in steps of `step` until the screen is `name`; false after `limit` seconds.
  bool WaitFor(const std::string& name, double limit = 120, double step = 0.5);

  // Town -> Edge of Town -> the dungeon's entrance -> the dungeon view.
  void EnterDungeon(const std::string& code);
  // From the dungeon view: open the map and walk to the first chest it shows.
  void WalkToAChest();
  // Starts the game (which must start in a dungeon with certain encounters) and walks into a battle.
  void StartInBattle(sim::SimOptions options);
  // With the map open: drag a corner preset, tap a map point and the move button, wait for the stop.
  void WalkTo(const int (&drag)[4], cv::Point point);
  // The same, then as long as the longest walk of a floor takes: a long
  // walk's view may look still for a moment before the party stops.
  void WalkAllTheWay(const int (&drag)[4], cv::Point point);
  // In a battle: attacks phase after phase until it is won, then taps the result away.
  void WinBattle();

  std::shared_ptr<sim::VirtualClock> clock_ = std::make_shared<sim::VirtualClock>();
  std::shared_ptr<sim::SimGame> game_;
};

// The corner presets of the map search.
inline constexpr int kUpperLeft[4] = {100, 250, 700, 1200};
inline constexpr int kUpperRight[4] = {700, 250, 100, 1200};
inline constexpr int kLowerRight[4] = {700, 1200, 100, 250};
inline constexpr int kLowerLeft[4] = {100, 1200, 700, 250};
// The preset of a quest's direction: "左上", "右上", "右下" or "左下".
const int (&CornerDrag(const std::string& direction))[4];

}  // namespace tarnell::tests
