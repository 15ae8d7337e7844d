// `tarnell --history` of the built program in a working folder of its own:
// the per-day totals and the last runs, that there is none yet, and an
// unreadable file left where it is.
#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>
#include <regex>

#include "common/clock.h"
#include "common/local_time.h"
#include "history/history_texts.h"
#include "tests/support/generated_history.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::history;
using namespace tarnell::tests;

namespace {

struct Printed {
  int status = -1;
  std::string out, err;
};

Printed History(const TempFolder& folder, const QStringList& more = {}) {
  QProcess program;
  program.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  program.start(TARNELL_PROGRAM, QStringList{"--history"} + more);
  if (!program.waitForFinished(30000)) return {};
  return {program.exitCode(), program.readAllStandardOutput().toStdString(),
          program.readAllStandardError().toStdString()};
}

}  // namespace

TEST(HistoryCommand, PrintsTheDaysAndTheRuns) {
  TempFolder folder;
  const double now = SystemClock().Now();
  // 40 laps over four days: ten a day, each day's laps 100 to 149 s long.
  WriteGeneratedHistory(folder / "history.sqlite", 40, now, 4);
  const Printed printed = History(folder, {"--days", "2"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  const std::string& out = printed.out;
  EXPECT_TRUE(out.starts_with("最近2天每天的统计:\n日期  ")) << out;
  const std::string today = FormatLocalTime(SystemTimeOf(now), "%Y-%m-%d");
  const std::string three_days_ago = FormatLocalTime(SystemTimeOf(now - 3 * 86400), "%Y-%m-%d");
  EXPECT_NE(out.find("\n" + today + "  "), std::string::npos) << out;
  EXPECT_EQ(out.find(three_days_ago), std::string::npos) << out;
  EXPECT_NE(out.find("最近1次运行:\n开始"), std::string::npos) << out;
  // The run: its start and end, the target's name, its laps and how it ended.
  EXPECT_TRUE(std::regex_search(out, std::regex(LocalTimeText(now) + R"(  苔藓地窖 +40  已停止\n$)"))) << out;
  EXPECT_EQ(printed.err, "");
}

TEST(HistoryCommand, SaysThereIsNoneYetWhenTheFileIsMissingOrEmpty) {
  TempFolder folder;
  for (int round = 0; round < 2; ++round) {
    const Printed printed = History(folder);
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, "还没有历史记录: 完成第一圈后, history.sqlite里才会有记录.\n");
    std::ofstream(folder / "history.sqlite");
  }
  // Reading makes nothing.
  EXPECT_EQ(std::filesystem::file_size(folder / "history.sqlite"), 0u);
}

TEST(HistoryCommand, AnUnreadableFileIsSaidAndLeftWhereItIs) {
  TempFolder folder;
  std::ofstream(folder / "history.sqlite") << std::string(5000, 'x');
  const Printed printed = History(folder);
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  EXPECT_TRUE(printed.err.starts_with("无法读取历史记录history.sqlite: ")) << printed.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "history.sqlite.bad"));
}
