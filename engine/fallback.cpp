/*
 * Translates the JSON fallback of a step list into a FallbackPlan without performing any step.
 * ParseFallback walks a table of kinds and the first match builds the plan; lists go through
 * ListPlan element by element, and names are sorted out by a second table of the same shape.
 * Values of an unsupported kind are reported in the plan's invalid text, not by an exception.
 */
#include "engine/fallback.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/display_text.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

using Json = nlohmann::ordered_json;
using Kind = FallbackStep::Kind;

bool IsReturn(std::string_view name) {
  return std::ranges::equal(name, std::string_view("return"),
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
bool IsSwipe(std::string_view name) { return name.starts_with("input swipe"); }
bool AnyName(std::string_view) { return true; }

// A step name's kind: the first row that matches wins.
struct NameRule {
  bool (*matches)(std::string_view);
  Kind kind;
};
// AnyName must stay last: it accepts every name, so the lookup in NameStep always finds a row and
// can dereference it unchecked.
constexpr NameRule kNameRules[] = {{IsReturn, Kind::Back}, {IsSwipe, Kind::Shell}, {AnyName, Kind::Template}};

FallbackStep NameStep(const std::string& name) {
  const auto rule = std::ranges::find_if(kNameRules, [&](const NameRule& r) { return r.matches(name); });
  return {rule->kind, {}, name};
}

bool IsNumberPair(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

FallbackStep TapStep(const Json& pair, bool paced) {
  // Fractions round to the nearest integer, halves away from zero: 12.5 becomes 13.
  const auto coordinate = [](const Json& v) { return static_cast<int>(std::lround(v.get<double>())); };
  return {Kind::Tap, {coordinate(pair[0]), coordinate(pair[1])}, {}, paced};
}

FallbackPlan ListPlan(const Json& list) {
  FallbackPlan plan;
  for (const Json& element : list) {
    if (element.is_string()) {
      plan.steps.push_back(NameStep(element.get<std::string>()));
    } else if (IsNumberPair(element)) {
      plan.steps.push_back(TapStep(element, true));
    } else {
      // Steps gathered so far stay in the plan; elements after the bad one are not looked at.
      plan.invalid = "错误: 非法的目标" + DisplayText(element) + ".";
      break;
    }
  }
  return plan;
}

// The kinds of fallback, tested in order.
struct KindRule {
  bool (*matches)(const Json&);
  FallbackPlan (*plan)(const Json&);
};
// The number pair must come before the general array row: [100, 200] is one unpaced tap, whereas
// ListPlan would reject its first element. [[100, 200]] gives a paced tap.
constexpr KindRule kKindRules[] = {
    {[](const Json& f) { return f.is_null() || f == "" || f == Json::array(); },
     [](const Json&) { return FallbackPlan{}; }},
    {IsNumberPair, [](const Json& f) { return FallbackPlan{{TapStep(f, false)}, {}}; }},
    {[](const Json& f) { return f.is_string(); },
     [](const Json& f) { return FallbackPlan{{NameStep(f.get<std::string>())}, {}}; }},
    {[](const Json& f) { return f.is_array(); }, ListPlan},
};

}  // namespace

FallbackPlan ParseFallback(const Json& fallback) {
  for (const KindRule& rule : kKindRules) {
    if (rule.matches(fallback)) return rule.plan(fallback);
  }
  return {{}, "错误: 非法的目标."};
}

}  // namespace tarnell::engine
