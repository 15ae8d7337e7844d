/*
 * Checks the console width of mixed Chinese and Latin text, and that table cells are padded by
 * that width.
 */
#include "app/plain_table.h"

#include <gtest/gtest.h>

using namespace tarnell::app;

TEST(PlainTable, ChineseCharactersTakeTwoColumns) {
  const struct {
    const char* text;
    int width;
  } cases[] = {{"", 0}, {"abc", 3}, {"巨人", 4}, {"苔藓地窖(模拟)", 14}, {"0:02:20", 7}, {"７", 2}, {"é", 1}};
  for (const auto& c : cases) EXPECT_EQ(ConsoleWidth(c.text), c.width) << c.text;
}

TEST(PlainTable, ColumnsLineUpUnderTheirHeadings) {
  const std::string table =
      PlainTable({"目标", "圈数", "结束方式"}, {{"巨人", "12", "已停止"}, {"mossyCellar", "3", "出错停止"}},
                 {Align::Left, Align::Right, Align::Left});
  // The first column is 11 wide for mossyCellar, so 目标, 4 wide, is followed by 7 spaces of padding
  // and 2 between columns.
  EXPECT_EQ(table,
            "目标         圈数  结束方式\n"
            "巨人           12  已停止\n"
            "mossyCellar     3  出错停止\n");
}
