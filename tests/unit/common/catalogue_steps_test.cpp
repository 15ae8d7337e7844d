#include "engine/fallback.h"

#include <gtest/gtest.h>

using namespace tarnell::common;
using namespace tarnell::engine;

namespace {

using Json = nlohmann::ordered_json;
using Kind = FallbackStep::Kind;

// A plan as one line: T(x,y) tap, t(x,y) paced tap, B back, S:cmd, P:name template, !msg invalid.
std::string Describe(const FallbackPlan& plan) {
  std::string text;
  for (const FallbackStep& s : plan.steps) {
    if (!text.empty()) text += " ";
    switch (s.kind) {
      case Kind::Tap:
        text += (s.paced ? "t(" : "T(") + std::to_string(s.position.x) + "," + std::to_string(s.position.y) + ")";
        break;
      case Kind::Back:
        text += "B";
        break;
      case Kind::Shell:
        text += "S:" + s.text;
        break;
      case Kind::Template:
        text += "P:" + s.text;
        break;
    }
  }
  if (plan.invalid) text += (text.empty() ? "!" : " !") + *plan.invalid;
  return text;
}

TEST(ParseFallback, EveryKindOfFallback) {
  const std::pair<Json, std::string> cases[] = {
      {nullptr, ""},
      {"", ""},
      {Json::array(), ""},
      {Json::array({1, 1}), "T(1,1)"},
      {Json::array({12.4, 30.6}), "T(12,31)"},
      {Json::array({Json::array({1, 1})}), "t(1,1)"},
      {Json::array({1, 1, 1}), "!错误: 非法的目标1."},
      {"RETURN", "B"},
      {"Return", "B"},
      {"input swipe 150 200 150 250", "S:input swipe 150 200 150 250"},
      {"Inn", "P:Inn"},
      {Json::array({"Inn", "Stay", "Economy", Json::array({1, 1})}), "P:Inn P:Stay P:Economy t(1,1)"},
      {Json::array({Json::array({36, 1425}), Json::array({322, 1425}), Json::array({606, 1425})}),
       "t(36,1425) t(322,1425) t(606,1425)"},
      {Json::array({"return", Json::array({1, 1})}), "B t(1,1)"},
      {Json::array({"input swipe 150 200 150 250", Json::array({1, 1})}), "S:input swipe 150 200 150 250 t(1,1)"},
      // Steps before an invalid element are still performed; the rest are not.
      {Json::array({"Inn", Json::array({1, 2, 3}), "Stay"}), "P:Inn !错误: 非法的目标[1, 2, 3]."},
      {Json::array({Json::array({"a", "b"})}), "!错误: 非法的目标['a', 'b']."},
      {5, "!错误: 非法的目标."},
      {true, "!错误: 非法的目标."},
      {Json::object({{"x", 1}}), "!错误: 非法的目标."},
  };
  for (const auto& [fallback, plan] : cases) EXPECT_EQ(Describe(ParseFallback(fallback)), plan) << fallback.dump();
}

}  // namespace
