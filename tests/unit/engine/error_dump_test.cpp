/*
 * Runs WriteErrorDump on fresh temporary folders and compares what is on disk afterwards. One test
 * makes two dumps for the same second and checks their names, pictures and log text. The other
 * starts from ten dumps and checks which one gives way to the eleventh. Plain makes frames of a
 * single grey value, so a picture read back through ReadPng shows which frame it came from.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/local_time.h"
#include "common/png_codec.h"
#include "engine/error_dump.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::tests;

namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  // The iterator's order is unspecified; the set makes the comparison independent of it.
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

cv::Mat ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

cv::Mat Plain(int value) { return cv::Mat(1600, 900, CV_8UC3, cv::Scalar::all(value)); }

TEST(WriteErrorDump, TwoDumpsInOneSecondKeepTheirOwnFolders) {
  TempFolder logs;
  const auto time = system_clock::now();
  const std::string name = "dump_" + FormatLocalTime(time, "%Y%m%d_%H%M%S");

  const fs::path first = WriteErrorDump(logs.path(), time, {Plain(10), Plain(20)}, {"甲", "乙"});
  const fs::path second = WriteErrorDump(logs.path(), time, {Plain(30)}, {"丙"});

  EXPECT_EQ(first, logs / name);
  EXPECT_EQ(second, logs / (name + "_2"));
  EXPECT_EQ(Entries(first), (std::set<std::string>{"capture_1.png", "capture_2.png", "log_tail.txt"}));
  EXPECT_EQ(Entries(second), (std::set<std::string>{"capture_1.png", "log_tail.txt"}));
  // NORM_INF is the largest difference in any channel of any pixel, so 0 means the pictures are
  // identical.
  EXPECT_EQ(cv::norm(ReadPng(first / "capture_2.png"), Plain(20), cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(ReadPng(second / "capture_1.png"), Plain(30), cv::NORM_INF), 0);
  std::ifstream tail(first / "log_tail.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tail), {}), "甲\n乙\n");
}

struct PruneCase {
  const char* label;
  system_clock::time_point time;
  const char* removed;
};

TEST(WriteErrorDump, KeepsTheTenNewestDumpsTheNewOneAmongThemAndLeavesOtherEntries) {
  // Within a second the numbers count, not the letters: _10 is newer than _9.
  const std::vector<std::string> dumps = {
      "dump_20260101_000000_10", "dump_20260101_000000_9", "dump_20260102_000000", "dump_20260103_000000",
      "dump_20260104_000000",    "dump_20260105_000000",   "dump_20260106_000000", "dump_20260107_000000",
      "dump_20260108_000000",    "dump_20260109_000000"};
  // The epoch gives a name older than all ten dumps, so by age alone the new dump would be the one
  // removed. The expected loss is still _9.
  const PruneCase cases[] = {
      {"a later dump", system_clock::now(), "dump_20260101_000000_9"},
      // A clock set back must not cost the user the dump just written.
      {"an earlier dump", system_clock::time_point{}, "dump_20260101_000000_9"},
  };
  for (const PruneCase& c : cases) {
    TempFolder logs;
    for (const std::string& dump : dumps) fs::create_directory(logs / dump);
    // These three must survive and must not count towards the ten: a folder without a time in its
    // name, a plain file named like an old dump, and a picture.
    fs::create_directory(logs / "dump_notes");
    std::ofstream(logs / "dump_20250101_000000") << "a file, not a dump";
    std::ofstream(logs / "20250101_000000.png") << "a pre-restart screenshot";

    const fs::path made = WriteErrorDump(logs.path(), c.time, {Plain(1)}, {});

    std::set<std::string> expected(dumps.begin(), dumps.end());
    expected.erase(c.removed);
    expected.insert(made.filename().string());
    expected.insert({"dump_notes", "dump_20250101_000000", "20250101_000000.png"});
    EXPECT_EQ(Entries(logs.path()), expected) << c.label;
  }
}

}  // namespace
