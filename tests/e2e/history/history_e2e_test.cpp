// The real program's lap history, in real time through Debian's adb server: a
// damaged history.sqlite is moved aside and the farm goes on; two giant laps
// are recorded with the figures of their summaries; a kill mid-lap leaves a
// file that opens with every completed lap, and `tarnell --history` prints it.
#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>

#include "history/history_file.h"
#include "history/history_queries.h"
#include "tests/support/headless_farm_test.h"

using namespace tarnell::history;
using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

const std::string kGarbage(5000, 'x');

// "第N次巨人完成. 本次用时:X秒. 累计开箱子C, 累计战斗B, 累计用时T秒."
struct GiantSummary {
  double lap = 0;
  int chests = 0, battles = 0;
};

std::vector<GiantSummary> Summaries(const std::string& log) {
  static const std::regex line(
      R"(第[0-9]+次巨人完成\. 本次用时:([0-9.]+)秒\. 累计开箱子([0-9]+), 累计战斗([0-9]+),)");
  std::vector<GiantSummary> found;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    found.push_back({std::stod((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
  return found;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class HistoryEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    std::ofstream(farm_->work() / "history.sqlite", std::ios::binary) << kGarbage;
    ASSERT_TRUE(StartGiantLaps());
  }
};

TEST_F(HistoryEndToEnd, TwoLapsAreRecordedAndAKillMidLapLosesNoCompletedOne) {
  // The damaged file is moved aside at the run's start, said once, and the farm goes on.
  ASSERT_NE(WaitForLog("已移到history.sqlite.bad, 从现在起记入新的history.sqlite.", 120s), std::string::npos)
      << Log();
  const auto laps =
      WaitForLines({"第1次巨人完成. 本次用时:", "第2次巨人完成. 本次用时:", "发现了巨人."}, 300s);
  ASSERT_NE(laps, std::string::npos) << Log();
  // The third lap is under way: the program dies without a word.
  ASSERT_TRUE(farm_->Signal(SIGKILL));
  ASSERT_TRUE(farm_->WaitForEnd(15s));
  const std::string log = Log();
  EXPECT_EQ(Count(log, "已损坏或无法打开"), 1) << log;
  EXPECT_EQ(log.find("无法写入"), std::string::npos) << log;
  EXPECT_TRUE(Read(farm_->work() / "history.sqlite.bad") == kGarbage);

  const auto summaries = Summaries(log);
  ASSERT_EQ(summaries.size(), 2u) << log;
  const auto db = OpenHistoryForReading(farm_->work() / "history.sqlite");
  ASSERT_TRUE(db);
  auto rows = LastLaps(db->get(), 10);
  ASSERT_EQ(rows.size(), 2u);
  std::ranges::reverse(rows);
  int battles_before = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(rows[i].seconds, summaries[i].lap, 0.0051);
    EXPECT_NEAR(rows[i].seconds, rows[i].end - rows[i].start, 1e-6);
    EXPECT_EQ(rows[i].battles, summaries[i].battles - battles_before);
    EXPECT_GE(rows[i].battles, 1);  // the giant's fight
    EXPECT_EQ(rows[i].chests, 0);
    EXPECT_EQ(rows[i].target_code, "gaintKiller");
    EXPECT_EQ(rows[i].target_name, "巨人");
    EXPECT_EQ(rows[i].gold, 0);
    EXPECT_EQ(rows[i].relaunches, 0);
    EXPECT_EQ(rows[i].errors, 0);
    battles_before = summaries[i].battles;
    RecordProperty("lap_" + std::to_string(i + 1),
                   std::to_string(rows[i].seconds) + " s, " + std::to_string(rows[i].battles) +
                       " battles; summary " + std::to_string(summaries[i].lap) + " s");
  }
  EXPECT_DOUBLE_EQ(rows[1].start, rows[0].end);
  const auto runs = LastRuns(db->get(), 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].target_code, "gaintKiller");
  EXPECT_EQ(runs[0].target_name, "巨人");
  EXPECT_EQ(runs[0].laps, 2);
  EXPECT_LE(runs[0].start, rows[0].start);
  // Killed: the run never said how it ended.
  EXPECT_FALSE(runs[0].end);
  EXPECT_FALSE(runs[0].ending);

  QProcess history;
  history.setWorkingDirectory(QString::fromStdString(farm_->work().string()));
  history.start(TARNELL_PROGRAM, {"--history"});
  ASSERT_TRUE(history.waitForFinished(30000));
  EXPECT_EQ(history.exitCode(), 0);
  const std::string printed = history.readAllStandardOutput().toStdString();
  RecordProperty("history_printed", printed);
  EXPECT_TRUE(std::regex_search(printed, std::regex(R"(\n[0-9]{4}-[0-9]{2}-[0-9]{2} +2  )"))) << printed;
  EXPECT_TRUE(std::regex_search(printed, std::regex(R"(  - +巨人 +2  未结束或被强行终止\n)"))) << printed;
}

}  // namespace
