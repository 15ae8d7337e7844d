/*
 * Sends the same records to a file output and a LogTail, then expects the tail to match the end of
 * the file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/log.h"
#include "common/log_files.h"
#include "common/log_tail.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace {

TEST(LogTail, HoldsTheNewestLinesOfTheLogFileAsTheFileHasThem) {
  TempFolder folder;
  const auto file = MakeFileOutput(folder / "file.txt");
  // Room for four lines: the records make 1 + 1 + 3 + 1 = 6, so the first two drop out.
  const auto tail = std::make_shared<LogTail>(4);
  AddLogOutput(file);
  AddLogOutput(tail);
  LOG_DEBUG("一");
  LOG_INFO("二");
  LOG_SUMMARY("三\n四\n五");
  LOG_ERROR("六");
  RemoveLogOutput(tail);
  RemoveLogOutput(file);

  const std::vector<std::string> lines = SplitLines(ReadFileText(folder / "file.txt"));
  ASSERT_EQ(lines.size(), 6u);
  // A record of three lines counts three; the oldest lines have gone.
  EXPECT_EQ(tail->Lines(), std::vector<std::string>(lines.begin() + 2, lines.end()));
  // Later lines of a multi-line record carry no prefix.
  EXPECT_EQ(tail->Lines()[1], "四");
}

}  // namespace
