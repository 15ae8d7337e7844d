// The counting of lines that flood the log: a table of record sequences, each
// with what is written and when, then the same through the logger to its outputs.
#include "common/log_repeats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "common/log_files.h"
#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;

// One record of a sequence: the line's text (a second place or level is
// written "text@place" / "text!"), at this many milliseconds.
struct Step {
  std::string line;
  long at_ms;
};

// `count` records of a line, `every_ms` apart from `from_ms`.
std::vector<Step> Flood(const std::string& line, int count, long from_ms, long every_ms) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) steps.push_back({line, from_ms + i * every_ms});
  return steps;
}

// The records of all parts in the order of their moments.
std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at_ms < b.at_ms; });
  return steps;
}

// Two lines taking turns, `count` records each.
std::vector<Step> Alternate(const std::string& a, const std::string& b, int count, long every_ms) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    steps.push_back({a, 2 * i * every_ms});
    steps.push_back({b, (2 * i + 1) * every_ms});
  }
  return steps;
}

std::vector<std::string> Times(const std::string& text, int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), text);
}

std::vector<std::string> Turns(const std::string& a, const std::string& b, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.insert(lines.end(), {a, b});
  return lines;
}

// 20 captures, 2 s apart, each checked for 25 templates that are not there:
// the records, and the lines written (the same).
std::pair<std::vector<Step>, std::vector<std::string>> StuckSearch() {
  std::vector<Step> steps;
  std::vector<std::string> lines;
  for (int capture = 0; capture < 20; ++capture) {
    for (int t = 0; t < 25; ++t) {
      const long at = capture * 2000L + t * 40;
      const std::string seen =
          "搜索到疑似template" + std::to_string(t) + ", 匹配程度:" + std::to_string(capture) + "%";
      steps.push_back({seen, at});
      steps.push_back({"匹配程度不足阈值.", at + 1});
      lines.insert(lines.end(), {seen, "匹配程度不足阈值."});
    }
  }
  return {steps, lines};
}

std::vector<std::string> Then(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

LogRecord RecordOf(const Step& step) {
  LogRecord record{std::chrono::system_clock::time_point{}, LogLevel::Info, "unit", "function", 1, step.line};
  if (const auto at = step.line.find('@'); at != std::string::npos) {
    record.message = step.line.substr(0, at);
    record.line = 2;
  }
  if (step.line.ends_with('!')) {
    record.message.pop_back();
    record.level = LogLevel::Error;
  }
  return record;
}

struct RepeatCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> written;  // messages, in order, the flush at the end included
};

class RepeatedLinesTable : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedLinesTable, WritesWhatTheCaseSays) {
  const RepeatCase& c = GetParam();
  RepeatedLines repeats;
  const RepeatedLines::Moment start{};
  std::vector<std::string> written;
  for (const Step& step : c.steps) {
    for (const LogRecord& r : repeats.Admit(RecordOf(step), start + std::chrono::milliseconds(step.at_ms)))
      written.push_back(r.message);
  }
  for (const LogRecord& r : repeats.Flush()) written.push_back(r.message);
  EXPECT_THAT(written, ElementsAreArray(c.written));
  // Every record is written or counted once: nothing lost, nothing twice.
  long stands_for = 0;
  for (const std::string& line : written) {
    const auto at = line.find("（重复了");
    stands_for += at == std::string::npos ? 1 : std::stol(line.substr(at + std::string("（重复了").size()));
  }
  EXPECT_EQ(stands_for, static_cast<long>(c.steps.size()));
}

constexpr int K = kRepeatsWritten;

INSTANTIATE_TEST_SUITE_P(
    Sequences, RepeatedLinesTable,
    ::testing::Values(
        // A retry prompt tapped twice, then an identification pass of a few lines, three times.
        RepeatCase{"FewRepeatsAreWrittenAsToday",
                   Join({Flood("按了450 1200", 2, 0, 500), Flood("当前状态: Dungeon", 3, 2000, 3000),
                         Flood("按了返回.", 3, 2500, 3000)}),
                   Then({Times("按了450 1200", 2),
                         {"当前状态: Dungeon", "按了返回.", "当前状态: Dungeon"},
                         {"按了返回.", "当前状态: Dungeon", "按了返回."}})},
        // A search that finds nothing on 20 captures checks 25 templates on each, in 40 s.
        RepeatCase{"AStuckSearchIsWrittenAsToday", StuckSearch().first, StuckSearch().second},
        RepeatCase{"AsManyAsTheLimitWithinAMinuteAreAllWritten", Flood("adb重启中...", K, 0, 10),
                   Times("adb重启中...", K)},
        RepeatCase{"OneOverTheLimitIsHeldAndWrittenAtTheEnd", Flood("adb重启中...", K + 1, 0, 10),
                   Then({Times("adb重启中...", K), {"adb重启中..."}})},
        RepeatCase{"OneOverTheLimitSpreadOverMoreThanAMinuteAreAllWritten",
                   Flood("adb重启中...", K + 1, 0, 100), Times("adb重启中...", K + 1)},
        // 15,000 records, 10 ms apart: a count at 60 s and at 120 s, the rest at the end.
        RepeatCase{
            "AFloodIsWrittenOnceAMinuteWithItsCount", Flood("adb程序序不存在: ", 15000, 0, 10),
            Then({Times("adb程序序不存在: ", K),
                  {WithRepeatCount("adb程序序不存在: ", 6001 - K), WithRepeatCount("adb程序序不存在: ", 6000),
                   WithRepeatCount("adb程序序不存在: ", 2999)}})},
        RepeatCase{"ACountIsWrittenAtTheFirstLineAfterItsMinute",
                   Join({Flood("adb重启中...", K + 80, 0, 10), {{"成功连接到模拟器", 70000}}}),
                   Then({Times("adb重启中...", K), {"adb重启中...（重复了80次）", "成功连接到模拟器"}})},
        RepeatCase{
            "AFloodThatCalmsDownIsWrittenAsTodayAgain",
            Join({Flood("adb重启中...", K + 80, 0, 10),
                  {{"adb重启中...", 61000}},
                  Flood("adb重启中...", 3, 200000, 1000)}),
            Then({Times("adb重启中...", K), {"adb重启中...（重复了81次）"}, Times("adb重启中...", 3)})},
        RepeatCase{
            "InterleavedLinesAreCountedApart",
            Join({Alternate("adb重启中...", "no device handle", K + 30, 10), {{"当前状态: None", 30000}}}),
            Then({Turns("adb重启中...", "no device handle", K),
                  {"当前状态: None", "adb重启中...（重复了30次）", "no device handle（重复了30次）"}})},
        RepeatCase{"TheSameTextAtAnotherPlaceOrLevelIsAnotherLine",
                   Join({Flood("断开", K + 1, 0, 10), Flood("断开@", K + 1, 20000, 10),
                         Flood("断开!", 2, 40000, 10)}),
                   Then({Times("断开", K), Times("断开", K), Times("断开", 2), {"断开", "断开"}})}),
    ByCaseName());

// Through the logger: every output gets the same lines, the count included
// once the output is removed, and lines that passed are untouched.
TEST(LogRepeats, TheFileAndACollectingOutputGetTheSameCountedLines) {
  TempFolder folder;
  auto file = MakeFileOutput(folder / "file.txt");
  auto view = std::make_shared<CollectingOutput>(LogLevel::Info);
  AddLogOutput(file);
  AddLogOutput(view);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([] {
      for (int i = 0; i < 500; ++i) LOG_ERROR("adb程序序不存在: ");
    });
  for (auto& worker : workers) worker.join();
  LOG_INFO("只出现一次");
  RemoveLogOutput(view);
  RemoveLogOutput(file);
  file.reset();

  const std::vector<std::string> expected =
      Then({Times("adb程序序不存在: ", kRepeatsWritten),
            {"只出现一次", WithRepeatCount("adb程序序不存在: ", 2000 - kRepeatsWritten)}});
  EXPECT_THAT(view->Messages(), ElementsAreArray(expected));
  std::vector<std::string> file_messages;
  for (const std::string& line : SplitLines(ReadFileText(folder / "file.txt")))
    file_messages.push_back(line.substr(line.find("] - ") + 4));
  EXPECT_THAT(file_messages, ElementsAreArray(expected));
}

}  // namespace
