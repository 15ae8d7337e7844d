/*
 * Reads the catalogue's JSON forms of targets, fallbacks and Edge-of-Town steps into typed values,
 * throwing at the first malformed part so that no half-read step is returned. EotStepFromRow hands
 * its second and third cells to the target and fallback readers. Texts in a fallback go through
 * NameStep, which holds device commands to a fixed form, and points go through TapOf.
 */
#include "common/catalogue_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "common/screen_values.h"
#include "common/template_name.h"

namespace tarnell::common {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Malformed(std::string_view what, const Json& value) {
  throw std::invalid_argument(fmt::format("非法的{}: {}", what, value.dump()));
}

// The lengths must agree too: "RETURN" passes, "returns" does not. The cast keeps std::tolower
// defined for bytes above 127.
bool IsReturn(std::string_view name) {
  return std::ranges::equal(name, std::string_view("return"),
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Only the forms the program itself sends, with whole numbers on the screen:
// catalogue text must not become any other command in the device's shell.
bool IsProgramInputCommand(const std::string& command) {
  static const std::regex form(
      R"(input (tap \d{1,4} \d{1,4}|swipe \d{1,4} \d{1,4} \d{1,4} \d{1,4}|keyevent (\d{1,3}|KEYCODE_BACK)))");
  // The whole text has to fit the form, so "input tap 5 5; ls" fails. At most four digits and no
  // sign also keep the numbers below within int.
  if (!std::regex_match(command, form)) return false;
  std::istringstream words(command);
  std::string input, verb;
  words >> input >> verb;
  // Four digits still allow 9999, hence the bounds test, one pair per turn: a tap has one pair, a
  // swipe two. A keyevent never completes a pair, so "input keyevent 4" passes without it.
  for (int x, y; words >> x >> y;)
    if (x >= kScreenWidth || y >= kScreenHeight) return false;
  return true;
}

Shell CheckedInputCommand(const std::string& command) {
  if (!IsProgramInputCommand(command))
    throw std::invalid_argument(
        fmt::format("不允许的设备命令\"{}\": 只能是input tap X Y, input swipe X1 Y1 X2 Y2或input keyevent N, "
                    "坐标在{}x{}的屏幕内",
                    command, kScreenWidth, kScreenHeight));
  return Shell{command};
}

FallbackStep NameStep(const std::string& name) {
  if (IsReturn(name)) return kBack;
  // A text with this prefix that fails the check throws; it does not fall through to being a
  // template name.
  if (name.starts_with("input ")) return CheckedInputCommand(name);
  return TapTemplate{CheckedTemplateName(name)};
}

bool IsNumberPair(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

Tap TapOf(const Json& pair) {
  const Position point = ScreenPoint(pair);
  return {point.x, point.y};
}

}  // namespace

TargetPattern TargetPatternFromJson(const Json& value) {
  if (value.is_string()) return CheckedTemplateName(value.get<std::string>());
  if (!value.is_array() || value.empty()) Malformed("目标", value);
  for (const Json& name : value) {
    if (!name.is_string()) Malformed("目标", value);
    // Called for its throw alone; the list is built once every name has passed.
    CheckedTemplateName(name.get<std::string>());
  }
  return TargetPattern::List(value.get<std::vector<std::string>>());
}

FallbackPlan FallbackPlanFromJson(const Json& value) {
  if (value.is_null() || value == "" || value == Json::array()) return {};
  // Tested before the general list: [450, 800] is one unpaced tap, while [[450, 800]] reaches the
  // loop and becomes a paced list of one.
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
  // The tests run left to right, so cells are indexed only in an array of four. Any text other
  // than "press" in the first cell is accepted and reads as false.
  if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[3].is_number())
    Malformed("步骤", row);
  return {row[0] == "press", TargetPatternFromJson(row[1]), FallbackPlanFromJson(row[2]),
          CatalogueSeconds(row[3])};
}

}  // namespace tarnell::common
