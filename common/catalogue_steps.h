#pragma once
// The catalogue's forms of targets, fallbacks and Edge-of-Town steps, read
// into their typed values. Each throws std::invalid_argument naming the part
// that is malformed.
#include <nlohmann/json.hpp>

#include "common/fallback_plan.h"
#include "common/farm_quest.h"
#include "common/target_pattern.h"

namespace tarnell::common {

// A name, or a list of names.
TargetPattern TargetPatternFromJson(const nlohmann::ordered_json& value);

// null, "" or []: nothing; [x, y] on the screen: a lone tap; a text: "return"
// (any letter case) the back key, "input ..." that command when it is one of
// the program's own forms (input tap X Y, input swipe X1 Y1 X2 Y2, input
// keyevent N, on the screen), any other a template inside resources/images;
// a list of texts and points: those steps in order.
FallbackPlan FallbackPlanFromJson(const nlohmann::ordered_json& value);

// [action, target pattern, fallback, wait seconds (0 to an hour)]; action
// "press" taps what was found.
EotStep EotStepFromRow(const nlohmann::ordered_json& row);

}  // namespace tarnell::common
