#pragma once
// Navigation targets, with the swipe and search-region presets applied.
#include <nlohmann/json.hpp>
#include <string>

#include "common/farm_quest.h"

namespace tarnell::common {

// swipeDir: null gives the six default drags, "左上"/"右上"/"右下"/"左下" one
// corner drag, a list of drags (or nulls) is kept. roi: "default" gives the
// whole screen and six exclusions; a "chest" target gets those exclusions
// appended (the whole screen first when roi is null); a list of rectangles or
// a point [x, y] is kept. Throws std::invalid_argument for other shapes.
TargetInfo MakeTargetInfo(std::string target, const nlohmann::ordered_json& swipeDir = nullptr,
                          const nlohmann::ordered_json& roi = nullptr,
                          bool activeSpellSequenceOverride = false);

// A catalogue row [target, swipeDir, roi, activeSpellSequenceOverride] of one
// to four elements; throws std::invalid_argument for other rows.
TargetInfo TargetInfoFromRow(const nlohmann::ordered_json& row);

}  // namespace tarnell::common
