#pragma once
// The steps the scripted quests are written in, so that each routine reads as
// its step table: Find, FindTap, TapIf, Swipe, Back, Tap, Wait, Block, Explore.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/fallback_plan.h"
#include "common/farm_quest.h"
#include "common/target_pattern.h"
#include "engine/farm_run.h"

namespace tarnell::engine {

// Factors of the red, green and blue channels.
struct ColourWeights {
  double r = 1, g = 1, b = 1;
};

class QuestSteps {
 public:
  explicit QuestSteps(FarmRun& run) : run_(run) {}

  // Find T / F / W: the centre of the first template found; absent once stopping.
  std::optional<common::Position> Find(const common::TargetPattern& target,
                                       const common::FallbackPlan& fallback, double wait);
  // Find-tap T / F / W: the same, then a tap on what was found.
  std::optional<common::Position> FindTap(const common::TargetPattern& target,
                                          const common::FallbackPlan& fallback, double wait);
  // Tap-if T: a fresh capture, and a tap on T when it is in it.
  bool TapIf(const std::string& name);
  // The same on a capture already taken.
  bool TapIf(const cv::Mat& capture, const std::string& name);
  cv::Mat Capture();
  // Whether any of the names is in the capture.
  bool Sees(const cv::Mat& capture, std::initializer_list<const char*> names) const;
  // A search on a fresh capture with its colours weighted (WrapImage): markers
  // that differ from their look-alikes by colour only. `save_match` keeps the
  // search's match images.
  std::optional<common::Position> SearchWeighted(const std::string& name, ColourWeights weights,
                                                 bool save_match = false);
  void Swipe(const std::string& command);
  void Back();
  void Tap(common::Position point);
  void Wait(double seconds);
  // Block [...]: a game restart beneath starts the steps again from the first.
  void Block(std::initializer_list<std::function<void()>> steps);
  // Explore [targets]: the list is the caller's copy, so each try walks it whole.
  void Explore(std::vector<common::TargetInfo> targets);
  // The same on a list kept outside the block: a reached target leaves it, so
  // a try after a restart walks on to the targets not yet reached.
  void ExploreRemaining(std::vector<common::TargetInfo>& targets);

  // The lap loop: a lap begins while no stop is requested. A game restart
  // that no block catches ends that lap only; the next one begins.
  void RunLaps(const std::function<void()>& lap);
  // False when a stop request cut the lap short: such a lap is not reported as done.
  bool LapCompleted() const { return !run_.StopRequested(); }
  bool StopRequested() const { return run_.StopRequested(); }
  double Now() { return run_.clock().Now(); }

  FarmRun& run() { return run_; }
  common::FarmConfig& setting() { return run_.setting(); }
  common::FarmQuest& quest() { return run_.quest(); }

 private:
  FarmRun& run_;
};

// A map target of a step table: ("position", "左上", (721, 448)) and the like;
// `spell_sequence` makes its battle follow the quest's spell sequence.
common::TargetInfo Target(const std::string& kind, const std::string& direction, common::Position point,
                          bool spell_sequence = false);

}  // namespace tarnell::engine
