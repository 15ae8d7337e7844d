#pragma once
// Numbers of the catalogue read as places on the 900 x 1600 screen and as
// pauses. Each throws std::invalid_argument naming the value when it is not a
// number or lies outside what a run can use, so that a quest that cannot be
// farmed is refused when it is loaded rather than tapped as given.
#include <nlohmann/json.hpp>

#include "common/geometry.h"

namespace tarnell::common {

// The longest pause a catalogue may ask for.
inline constexpr double kLongestCatalogueWait = 3600;

// [x, y] with 0 <= x < 900 and 0 <= y < 1600, rounded to whole pixels.
Position ScreenPoint(const nlohmann::ordered_json& pair);
// [x1, y1, x2, y2]: both ends on the screen.
Drag ScreenDrag(const nlohmann::ordered_json& drag);
// [x, y, width, height]: a rectangle of some size within the screen.
Rect ScreenRect(const nlohmann::ordered_json& rect);
// Seconds from 0 to kLongestCatalogueWait.
double CatalogueSeconds(const nlohmann::ordered_json& value);

}  // namespace tarnell::common
