/*
 * Turns the short steps of the quest routines into calls on the farm run and its device, and
 * drives their laps. The class keeps no state of its own beyond a reference to the run, so the run
 * must outlive it. Searches that wait go through the run with a fallback, while single looks take
 * a capture and match it at once. Restarts are handled at two levels: Block repeats its steps, and
 * RunLaps catches what escapes from outside a block.
 */
#include "engine/quests/quest_steps.h"

#include "common/log.h"
#include "common/run_signals.h"
#include "common/target_info.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;

std::optional<Position> QuestSteps::Find(const TargetPattern& target, const FallbackPlan& fallback,
                                         double wait) {
  return run_.FindCoordsOrElseExecuteFallbackAndWait(target, fallback, wait);
}

std::optional<Position> QuestSteps::FindTap(const TargetPattern& target, const FallbackPlan& fallback,
                                            double wait) {
  const auto found = Find(target, fallback, wait);
  run_.device().Press(found);
  return found;
}

bool QuestSteps::TapIf(const std::string& name) { return TapIf(Capture(), name); }

bool QuestSteps::TapIf(const cv::Mat& capture, const std::string& name) {
  return run_.device().Press(CheckIf(capture, name));
}

cv::Mat QuestSteps::Capture() { return run_.device().ScreenShot(); }

bool QuestSteps::Sees(const cv::Mat& capture, std::initializer_list<const char*> names) const {
  for (const char* name : names)
    if (CheckIf(capture, name)) return true;
  return false;
}

std::optional<Position> QuestSteps::SearchWeighted(const std::string& name, ColourWeights weights,
                                                   bool save_match) {
  // The weights are applied to the capture only, not to the template: with {2, 0, 0} the green and
  // blue channels drop to zero before matching.
  return CheckIf(WrapImage(Capture(), weights.r, weights.g, weights.b), name, std::nullopt, save_match);
}

void QuestSteps::Swipe(const std::string& command) { run_.device().DeviceShell(command); }

void QuestSteps::Back() { run_.device().PressReturn(); }

void QuestSteps::Tap(Position point) { run_.device().Press(point); }

void QuestSteps::Wait(double seconds) { run_.device().Sleep(seconds); }

void QuestSteps::Block(std::initializer_list<std::function<void()>> steps) {
  run_.RestartableSequenceExecution(std::vector<std::function<void()>>(steps));
}

void QuestSteps::Explore(std::vector<TargetInfo> targets) { run_.StateDungeon(targets); }

// StateDungeon works directly on the caller's list here, whereas in Explore it changes only the
// parameter's own copy.
void QuestSteps::ExploreRemaining(std::vector<TargetInfo>& targets) { run_.StateDungeon(targets); }

// Both stop checks come before a lap, so neither interrupts one that is running. Only
// RestartSignal is caught; another exception leaves the loop and ends the routine.
void QuestSteps::RunLaps(const std::function<void()>& lap) {
  for (;;) {
    if (run_.StopRequested()) {
      LOG_INFO("即将停止脚本...");
      return;
    }
    if (run_.EndedByStopCondition()) return;
    try {
      lap();
    } catch (const RestartSignal&) {
      LOG_INFO("游戏在任务序列之外重启, 从下一轮重新开始.");
    }
  }
}

TargetInfo Target(const std::string& kind, const std::string& direction, Position point,
                  bool spell_sequence) {
  // The point is handed on as a two-number array, x first: (721, 448) becomes [721, 448].
  return MakeTargetInfo(kind, direction, nlohmann::ordered_json::array({point.x, point.y}), spell_sequence);
}

}  // namespace tarnell::engine
