/*
 * Pins the exact text of the run summaries, from the rounding of a single number up to whole
 * messages. Averages divide a total by its count, and a line whose count is zero is left out.
 */
#include "engine/lap_summary.h"

#include <gtest/gtest.h>

using namespace tarnell::engine;

namespace {

TEST(SummaryNumber, TwoDecimalsShortestWithOneAtLeast) {
  // Exact ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. 2.675 is stored
  // slightly below its written value, hence 2.67.
  const std::pair<double, std::string> cases[] = {
      {7, "7.0"},        {12.3, "12.3"},  {12.35, "12.35"}, {60.25, "60.25"},        {200, "200.0"},
      {0.125, "0.12"},   {0.375, "0.38"}, {2.675, "2.67"},  {1.005, "1.0"},          {30.004, "30.0"},
      {99.999, "100.0"}, {0, "0.0"},      {120.5, "120.5"}, {1e7 / 3, "3333333.33"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(SummaryNumber(value), text) << value;
}

TEST(LapSummary, AllFiveLines) {
  // The averages come from 600 / 3 = 200, 90 / 3 = 30 and 120.5 / 2 = 60.25.
  const LapFigures f{1, "水路一号街", 600, 300, 3, 90, 2, 120.5};
  EXPECT_EQ(LapSummary(f),
            "已完成1次\"水路一号街\"地下城.\n"
            "总计600.0秒.上次用时:300.0秒.\n"
            "箱子效率200.0秒/箱.\n"
            "累计开箱3次,开箱平均耗时30.0秒.\n"
            "累计战斗2次.战斗平均用时60.25秒.");
}

TEST(LapSummary, LinesOnlyUnderTheirConditions) {
  // Without fights the text keeps its final newline; the fight line ends without one.
  EXPECT_EQ(LapSummary({2, "A", 70, 35, 0, 0, 0, 0}), "已完成2次\"A\"地下城.\n总计70.0秒.上次用时:35.0秒.\n");
  EXPECT_EQ(LapSummary({2, "A", 70, 35, 1, 7, 0, 0}),
            "已完成2次\"A\"地下城.\n总计70.0秒.上次用时:35.0秒.\n箱子效率70.0秒/"
            "箱.\n累计开箱1次,开箱平均耗时7.0秒.\n");
  EXPECT_EQ(LapSummary({2, "A", 70, 35, 0, 0, 3, 10}),
            "已完成2次\"A\"地下城.\n总计70.0秒.上次用时:35.0秒.\n累计战斗3次.战斗平均用时3.33秒.");
}

TEST(FirstFiguresSummary, HeadingAndTheLinesOfWhatWasMet) {
  const std::pair<tarnell::common::RunFigures, std::string> cases[] = {
      {{0, 1, 0, 30.5, 0}, "\"A\"的第一轮进行中.\n累计战斗1次.战斗平均用时30.5秒."},
      {{1, 0, 2, 0, 25}, "\"A\"的第一轮进行中.\n累计开箱2次,开箱平均耗时12.5秒."},
      {{1, 3, 1, 10, 7},
       "\"A\"的第一轮进行中.\n累计开箱1次,开箱平均耗时7.0秒.\n累计战斗3次.战斗平均用时3.33秒."},
      {{1, 0, 0, 0, 0}, "\"A\"的第一轮进行中."},
  };
  for (const auto& [figures, text] : cases) EXPECT_EQ(FirstFiguresSummary("A", figures), text);
}

}  // namespace
