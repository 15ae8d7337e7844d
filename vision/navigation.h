#pragma once
// Small-window questions the map search and the fallback search ask.
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "common/farm_quest.h"
#include "common/geometry.h"

namespace tarnell::vision {

// Absent when one of the party-marker templates scores above 0.8 in the 66 x 66
// window around the target's map position, else that position. Targets
// without a map position give absent.
std::optional<common::Position> CheckIf_ReachPosition(const cv::Mat& screenImage,
                                                      const common::TargetInfo& targetInfo);

// Staircase kinds ("stair_up", "stair_down", "stair_teleport"): the position while
// the staircase still shows in its window, else absent. Other "stair..." names
// are floor markers: absent once the marker shows anywhere, else the position.
std::optional<common::Position> CheckIf_throughStair(const cv::Mat& screenImage,
                                                     const common::TargetInfo& targetInfo);

// True when the template is visible (score >= 0.8) and its 15 x 15 centre
// patch differs from the template's by less than 0.2 (grey, mean abs / 255).
bool CheckIf_FocusCursor(const cv::Mat& screenImage, const std::string& shortPathOfTarget);

// Top-left corner of "fastforward_off" in screen coordinates when it scores
// above 0.8 in its 100 x 100 window around (240, 1490), else absent.
std::optional<common::Position> CheckIf_fastForwardOff(const cv::Mat& screenImage);

}  // namespace tarnell::vision
