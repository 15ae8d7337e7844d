/*
 * Turns loosely shaped catalogue JSON into typed targets and fallback steps. Each shape is checked
 * before it is read, so a bad entry throws std::invalid_argument quoting its own JSON. A step row
 * hands its second and third cells to the two other readers, whose rules and errors therefore hold
 * there too.
 */
#include "common/catalogue_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace tarnell::common {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Malformed(std::string_view what, const Json& value) {
  throw std::invalid_argument(fmt::format("非法的{}: {}", what, value.dump()));
}

bool IsReturn(std::string_view name) {
  // Lengths must match too, so "returned" is a template name; the cast keeps tolower defined for
  // the bytes of non-ASCII names.
  return std::ranges::equal(name, std::string_view("return"),
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

FallbackStep NameStep(const std::string& name) {
  if (IsReturn(name)) return kBack;
  if (name.starts_with("input swipe")) return Shell{name};
  return TapTemplate{name};
}

bool IsNumberPair(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

Tap TapOf(const Json& pair) {
  // Halves round away from zero: [449.5, 800] taps 450, 800.
  const auto coordinate = [](const Json& v) { return static_cast<int>(std::lround(v.get<double>())); };
  return {coordinate(pair[0]), coordinate(pair[1])};
}

}  // namespace

TargetPattern TargetPatternFromJson(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_array() || value.empty()) Malformed("目标", value);
  for (const Json& name : value)
    if (!name.is_string()) Malformed("目标", value);
  return TargetPattern::List(value.get<std::vector<std::string>>());
}

FallbackPlan FallbackPlanFromJson(const Json& value) {
  if (value.is_null() || value == "" || value == Json::array()) return {};
  // Tested before the general list, whose loop would refuse bare numbers: [450, 800] is one
  // unpaced tap, while [[450, 800]] becomes a paced list of one.
  if (IsNumberPair(value)) return TapOf(value);
  if (value.is_string()) return NameStep(value.get<std::string>());
  if (!value.is_array()) Malformed("后备动作", value);
  std::vector<FallbackStep> steps;
  for (const Json& element : value) {
    if (element.is_string()) {
      steps.push_back(NameStep(element.get<std::string>()));
    } else if (IsNumberPair(element)) {
      steps.push_back(TapOf(element));
    } else {
      Malformed("后备动作", element);
    }
  }
  return FallbackPlan::List(std::move(steps));
}

EotStep EotStepFromRow(const Json& row) {
  if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[3].is_number())
    Malformed("步骤", row);
  // Any text other than "press" is accepted and gives press = false.
  return {row[0] == "press", TargetPatternFromJson(row[1]), FallbackPlanFromJson(row[2]),
          row[3].get<double>()};
}

}  // namespace tarnell::common
