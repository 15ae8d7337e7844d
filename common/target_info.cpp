/*
 * Turns the loosely shaped JSON settings of a navigation target into a typed TargetInfo, or
 * refuses them with std::invalid_argument. A catalogue row enters through TargetInfoFromRow, which
 * checks its shape and name and hands the cells to MakeTargetInfo; there SwipesOf and RoiOf swap
 * null and preset words for the constants and convert other values once their shape is checked.
 * MakeTargetInfo called directly does not check the name.
 */
#include "common/target_info.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/screen_values.h"
#include "common/template_name.h"

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;

// The leading null becomes an empty optional in SwipesOf, so five of the six defaults hold a drag.
const Json kDefaultSwipes = Json::parse(
    "[null, [100, 100, 700, 1200], [400, 1200, 400, 100], [700, 800, 100, 800], [400, 100, 400, 1200],"
    " [100, 800, 700, 800]]");

const std::pair<std::string_view, Drag> kCornerSwipes[] = {
    {"左上", {100, 250, 700, 1200}},
    {"右上", {700, 250, 100, 1200}},
    {"右下", {700, 1200, 100, 250}},
    {"左下", {100, 1200, 700, 250}},
};

// Rectangles are x, y, width, height: the bottom bar below starts at 1265 and is 335 high, ending
// at 1600.
const Rect kWholeScreen = {0, 0, 900, 1600};
// The screen's bars and buttons, which never show map targets.
const RegionList kExclusions = {{0, 0, 900, 208},     {0, 1265, 900, 335}, {0, 636, 137, 222},
                                {763, 636, 137, 222}, {336, 208, 228, 77}, {336, 1168, 228, 97}};

[[noreturn]] void Invalid(std::string_view what, const Json& value) {
  throw std::invalid_argument(fmt::format("{}无效: {}", what, value.dump()));
}

// Goes by the stored JSON type, so 100.0 is refused although its value is whole.
bool IsIntList(const Json& j, std::size_t size) {
  if (!j.is_array() || j.size() != size) return false;
  for (const Json& item : j)
    if (!item.is_number_integer()) return false;
  return true;
}

std::vector<std::optional<Drag>> SwipesOf(const Json& given) {
  if (given.is_string()) {
    for (const auto& [name, drag] : kCornerSwipes)
      if (given.get<std::string>() == name) return {drag};
    Invalid("swipeDir", given);
  }
  const Json& list = given.is_null() ? kDefaultSwipes : given;
  if (!list.is_array()) Invalid("swipeDir", given);
  std::vector<std::optional<Drag>> swipes;
  for (const Json& item : list) {
    if (item.is_null())
      swipes.emplace_back();
    else if (IsIntList(item, 4))
      swipes.emplace_back(ScreenDrag(item));
    else
      Invalid("swipeDir", given);
  }
  return swipes;
}

RegionList RegionsOf(const Json& given) {
  if (!given.is_array()) Invalid("roi", given);
  RegionList regions;
  for (const Json& item : given) {
    if (!IsIntList(item, 4)) Invalid("roi", given);
    regions.push_back(ScreenRect(item));
  }
  return regions;
}

TargetRoi RoiOf(const std::string& target, const Json& given) {
  const bool is_default = given.is_string() && given.get<std::string>() == "default";
  // A chest takes no point: for [450, 800] RegionsOf finds that 450 is no list of four and throws.
  if (target == "chest") {
    RegionList regions = is_default || given.is_null() ? RegionList{kWholeScreen} : RegionsOf(given);
    if (is_default) regions.insert(regions.end(), kExclusions.begin(), kExclusions.end());
    regions.insert(regions.end(), kExclusions.begin(), kExclusions.end());
    return regions;
  }
  if (is_default) {
    RegionList regions{kWholeScreen};
    regions.insert(regions.end(), kExclusions.begin(), kExclusions.end());
    return regions;
  }
  if (given.is_null()) return std::monostate{};
  // Two rectangles are a list of two as well, but their items are arrays, not integers, so they go
  // on to RegionsOf.
  if (IsIntList(given, 2)) return ScreenPoint(given);
  return RegionsOf(given);
}
}  // namespace

TargetInfo MakeTargetInfo(std::string target, const Json& swipeDir, const Json& roi,
                          bool activeSpellSequenceOverride) {
  TargetInfo info;
  info.swipeDir = SwipesOf(swipeDir);
  // Has to read target before the next line moves it away.
  info.roi = RoiOf(target, roi);
  info.target = std::move(target);
  info.activeSpellSequenceOverride = activeSpellSequenceOverride;
  return info;
}

TargetInfo TargetInfoFromRow(const Json& row) {
  if (!row.is_array() || row.empty() || row.size() > 4) Invalid("目标行", row);
  if (!row[0].is_string()) Invalid("目标名", row[0]);
  const Json none;
  // The size is tested first because indexing a const array past its end is undefined; a missing
  // cell then reads like an explicit null.
  const Json& override_flag = row.size() > 3 ? row[3] : none;
  if (!override_flag.is_null() && !override_flag.is_boolean())
    Invalid("activeSpellSequenceOverride", override_flag);
  const std::string& target = row[0].get_ref<const std::string&>();
  // The name check runs inside the try, so its message gains the target prefix too.
  try {
    return MakeTargetInfo(CheckedTemplateName(target), row.size() > 1 ? row[1] : none,
                          row.size() > 2 ? row[2] : none,
                          override_flag.is_boolean() && override_flag.get<bool>());
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(fmt::format("目标'{}': {}", target, e.what()));
  }
}

}  // namespace tarnell::common
