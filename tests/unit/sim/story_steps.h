#pragma once
// The scripted quests' step tables, played on the simulated game as the
// engine plays them: every look takes a fresh picture, and between looks the
// step's fallback nudges the game (a point tapped, the back key, a template
// tapped when this look saw it, an "input swipe" command), then it waits.
#include <string>
#include <variant>
#include <vector>

#include <opencv2/core.hpp>

#include "tests/unit/sim/sim_fixture.h"

namespace tarnell::tests {

// A point to tap, or "return", an "input swipe ..." command, a template name.
using Nudge = std::variant<cv::Point, std::string>;

enum class StepKind { Find, FindTap, TapIf, Tap, Wait, Shell, Back, Battle, Explore };

struct Step {
  StepKind kind = StepKind::Wait;
  std::vector<std::string> targets = {};  // Find, FindTap: tried in order; TapIf: the one
  std::vector<Nudge> fallback = {};
  double wait = 0;              // Find, FindTap: after each fallback; Wait: the pause
  bool needs_fallback = false;  // Find, FindTap: the first look must not see it; TapIf: it must tap
  cv::Point point = {};         // Tap; Explore: the map point
  std::string command = {};     // Shell; Explore: the corner preset ("左上", "左下")
};

// Find T / F / W; `needs`: the game shows T only once the fallback has done its part.
Step Look(std::vector<std::string> targets, std::vector<Nudge> fallback, double wait, bool needs = true);
Step LookTap(std::vector<std::string> targets, std::vector<Nudge> fallback, double wait, bool needs = true);
// Tap-if T, with whether this game shows it then.
Step TapIfSeen(std::string name, bool seen);
Step TapPoint(int x, int y);
Step Pause(double seconds);
Step SwipeCommand(std::string command);
Step BackKey();
// The repel routine's battle loop: fight until the after-battle talk shows.
Step BattleLoop();
// One "position" target: the map's corner drag, then the point to walk to.
Step Explore(std::string corner, cv::Point point);

class StoryTest : public SimTest {
 protected:
  // Plays the steps; a step that runs out of looks or breaks its `needs_fallback` fails the test.
  void Play(const std::vector<Step>& steps);
  // How many looks each Find step of the last Play took.
  std::vector<int> looks_;

 private:
  void PlayFind(const Step& step);
  void Perform(const cv::Mat& frame, const Nudge& nudge);
  // The engine's look: network-error prompts and the fast-forward switch come first.
  bool Unblock(const cv::Mat& frame);
  void PlayBattle();
  void PlayExplore(const Step& step);
};

}  // namespace tarnell::tests
