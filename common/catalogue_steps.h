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

// null, "" or []: nothing; [x, y]: a lone tap; a text: "return" (any letter
// case) the back key, "input swipe ..." that command, any other a template;
// a list of texts and points: those steps in order.
FallbackPlan FallbackPlanFromJson(const nlohmann::ordered_json& value);

// [action, target pattern, fallback, wait seconds]; action "press" taps what was found.
EotStep EotStepFromRow(const nlohmann::ordered_json& row);

}  // namespace tarnell::common
