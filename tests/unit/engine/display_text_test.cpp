/*
 * Checks that DisplayText writes JSON values in Python's style: a string is bare on its own but
 * single-quoted inside an array, null is None, true is True, and 2.0 keeps its decimal.
 */
#include "engine/display_text.h"

#include <gtest/gtest.h>

using namespace tarnell::engine;

namespace {

using Json = nlohmann::ordered_json;

TEST(DisplayText, PrintsValuesAsTheLogShowsThem) {
  const std::pair<Json, std::string> cases[] = {
      {"Inn", "Inn"},
      {Json::array({"Inn", "dungFlag"}), "['Inn', 'dungFlag']"},
      {1, "1"},
      {1.5, "1.5"},
      {2.0, "2.0"},
      {Json::array({1, 2, 3}), "[1, 2, 3]"},
      {Json::array({"return", Json::array({1, 1})}), "['return', [1, 1]]"},
      {nullptr, "None"},
      {true, "True"},
      {Json::object({{"a", 1}}), "{'a': 1}"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(DisplayText(value), text) << value.dump();
}

}  // namespace
