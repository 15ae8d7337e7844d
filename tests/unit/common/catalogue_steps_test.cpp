/*
 * Checks how catalogue JSON turns into fallback plans, target patterns and step rows, and how the
 * same plans are built directly in code. Describe flattens a plan into one line, so a table row
 * can compare the kind, order and pacing of its steps as plain text. Malformed input must raise
 * std::invalid_argument, and for fallbacks the message is compared in full. The row test at the
 * end combines the target and fallback readers.
 */
#include "common/catalogue_steps.h"

#include <gtest/gtest.h>

using namespace tarnell::common;

namespace {

using Json = nlohmann::ordered_json;

// A plan as one line: T(x,y) lone tap, t(x,y) paced tap, B back, S:cmd, P:name template.
std::string Describe(const FallbackPlan& plan) {
  std::string text;
  for (const FallbackStep& step : plan.steps) {
    if (!text.empty()) text += " ";
    switch (step.kind) {
      case FallbackStep::Kind::Tap:
        // Pacing belongs to the whole plan, not to a step, so the taps of one plan all print with
        // the same letter.
        text += (plan.paced ? "t(" : "T(") + std::to_string(step.point.x) + "," +
                std::to_string(step.point.y) + ")";
        break;
      case FallbackStep::Kind::Back:
        text += "B";
        break;
      case FallbackStep::Kind::Shell:
        text += "S:" + step.text;
        break;
      case FallbackStep::Kind::TapTemplate:
        text += "P:" + step.text;
        break;
    }
  }
  return text;
}

TEST(FallbackPlanFromJson, EveryKindOfFallback) {
  // Two bare numbers are one point and give a lone tap, while the same point inside a list gives a
  // paced one. Fractions round to the nearest pixel: 12.4 becomes 12 and 30.6 becomes 31. The back
  // word matches in any of the spellings shown, and null, empty text and an empty list all give no
  // steps.
  const std::pair<Json, std::string> cases[] = {
      {nullptr, ""},
      {"", ""},
      {Json::array(), ""},
      {Json::array({1, 1}), "T(1,1)"},
      {Json::array({12.4, 30.6}), "T(12,31)"},
      {Json::array({Json::array({1, 1})}), "t(1,1)"},
      {"RETURN", "B"},
      {"Return", "B"},
      {"input swipe 150 200 150 250", "S:input swipe 150 200 150 250"},
      {"Inn", "P:Inn"},
      {Json::array({"Inn", "Stay", "Economy", Json::array({1, 1})}), "P:Inn P:Stay P:Economy t(1,1)"},
      {Json::array({Json::array({36, 1425}), Json::array({322, 1425}), Json::array({606, 1425})}),
       "t(36,1425) t(322,1425) t(606,1425)"},
      {Json::array({"return", Json::array({1, 1})}), "B t(1,1)"},
      {Json::array({"input swipe 150 200 150 250", Json::array({1, 1})}),
       "S:input swipe 150 200 150 250 t(1,1)"},
  };
  for (const auto& [fallback, plan] : cases)
    EXPECT_EQ(Describe(FallbackPlanFromJson(fallback)), plan) << fallback.dump();
}

TEST(FallbackPlanFromJson, MalformedFallbackIsRefusedNamingThePart) {
  const std::pair<Json, std::string> cases[] = {
      {Json::array({1, 1, 1}), "非法的后备动作: 1"},
      {Json::array({"Inn", Json::array({1, 2, 3}), "Stay"}), "非法的后备动作: [1,2,3]"},
      {Json::array({Json::array({"a", "b"})}), R"(非法的后备动作: ["a","b"])"},
      // The object a brace-initialised pair once became by mistake.
      {Json{{"return", {1, 1}}}, R"(非法的后备动作: {"return":[1,1]})"},
      {5, "非法的后备动作: 5"},
      {true, "非法的后备动作: true"},
  };
  for (const auto& [fallback, message] : cases) {
    try {
      FallbackPlanFromJson(fallback);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted " << fallback.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(FallbackPlanInCode, ALonePointIsNotPacedAndAListIs) {
  // Parentheses choose the single-point constructor and braces the list constructor, so changing
  // the bracket style here changes the pacing.
  EXPECT_EQ(Describe(FallbackPlan(Position{1, 1})), "T(1,1)");
  EXPECT_EQ(Describe(FallbackPlan{Position{1, 1}}), "t(1,1)");
  EXPECT_EQ(Describe({"Inn", kBack, Shell{"input swipe 1 2 3 4"}, Tap{5, 6}}),
            "P:Inn B S:input swipe 1 2 3 4 t(5,6)");
  // In code a text is always a template; the back key and swipes have their own types.
  EXPECT_EQ(Describe(FallbackPlan("return")), "P:return");
  EXPECT_EQ(Describe({}), "");
}

TEST(TargetPattern, ReadAndPrintedAsTheLogShowsThem) {
  EXPECT_EQ(TargetText(TargetPatternFromJson("Inn")), "Inn");
  EXPECT_EQ(TargetText(TargetPatternFromJson(Json::array({"Inn", "dungFlag"}))), "['Inn', 'dungFlag']");
  EXPECT_EQ(TargetText(TargetPatternFromJson(Json::array({"Inn"}))), "['Inn']");
  EXPECT_EQ(TargetText({"guild", "7000G/why"}), "['guild', '7000G/why']");
  // A target needs a text or a non-empty list of texts; one number among the names spoils the
  // list.
  for (const Json& bad : {Json(5), Json::array(), Json::array({"Inn", 1}), Json(nullptr)})
    EXPECT_THROW(TargetPatternFromJson(bad), std::invalid_argument) << bad.dump();
}

TEST(EotStepFromRow, ReadsARowAndRefusesAMalformedOne) {
  const EotStep step = EotStepFromRow(Json::parse(R"(["press", ["a", "b"], ["EdgeOfTown", [1, 1]], 1.5])"));
  EXPECT_TRUE(step.press);
  EXPECT_EQ(TargetText(step.target), "['a', 'b']");
  EXPECT_EQ(Describe(step.fallback), "P:EdgeOfTown t(1,1)");
  EXPECT_EQ(step.wait, 1.5);
  EXPECT_FALSE(EotStepFromRow(Json::parse(R"(["find", "Inn", [], 1])")).press);
  // In order: no wait, a wait given as text, an action that is not text, a malformed fallback, and
  // an object instead of a list. A bad fallback refuses the whole row.
  for (const char* bad : {R"(["press", "Inn", []])", R"(["press", "Inn", [], "1"])", R"([1, "Inn", [], 1])",
                          R"(["press", "Inn", [1, 2, 3], 1])", R"({"press": "Inn"})"})
    EXPECT_THROW(EotStepFromRow(Json::parse(bad)), std::invalid_argument) << bad;
}

}  // namespace
