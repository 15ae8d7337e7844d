/*
 * Runs the probe program as a separate process in a temporary folder, then compares what reached
 * its real streams with what reached its log file. Messages are grouped by level, so order is
 * checked only within a level.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
// The "LEVEL - [unit:...] - message" lines of one level, messages only.
std::vector<std::string> MessagesAt(const std::vector<std::string>& lines, const std::string& level) {
  std::vector<std::string> messages;
  for (const std::string& line : lines)
    if (line.find(" - " + level + " - ") != std::string::npos)
      messages.push_back(line.substr(line.find("] - ") + 4));
  return messages;
}
}  // namespace

TEST(LogRedirect, StandardStreamsBecomeRecordsAfterTheFileOutputIsRegistered) {
  TempFolder folder;
  QProcess probe;
  probe.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  probe.start(QString::fromStdString(LOG_REDIRECT_PROBE), {});
  // False after 20 seconds or if the probe could not start.
  ASSERT_TRUE(probe.waitForFinished(20000));
  ASSERT_EQ(probe.exitCode(), 0);

  // Before any output exists only ERROR records show, as bare text on stderr.
  EXPECT_EQ(probe.readAllStandardError().toStdString(), "early error\n");
  EXPECT_EQ(probe.readAllStandardOutput().toStdString(), "");

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder / "logs")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const auto lines = SplitLines(ReadFileText(files[0]));
  using V = std::vector<std::string>;
  // Standard output becomes DEBUG records, one per line. \"out-\" and \"c\" were flushed
  // separately yet join into one record, the blank line leaves none, and \"unfinished\" is
  // recorded at exit without a newline.
  EXPECT_EQ(MessagesAt(lines, "DEBUG"), (V{"out-a", "out-b", "out-c", "raw fd", "from child", "unfinished"}));
  EXPECT_EQ(MessagesAt(lines, "ERROR"), (V{"thread report", "second line"}));
  EXPECT_EQ(MessagesAt(lines, "INFO"), (V{"info record"}));
}
