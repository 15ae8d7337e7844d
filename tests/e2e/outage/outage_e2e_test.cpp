// The real program with an emulator it cannot reach, in real time: `tarnell
// --headless` through Debian's adb server with an emulator whose file is
// gone once the run has started. Its connection recovery fails at once each
// time; for 15 s the log grows by a few dozen lines, not by thousands a
// second, and the program still ends at once when asked. (With no emulator
// path at all the start is refused before any of this.)
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/support/case_names.h"
#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

constexpr auto kRunFor = 15s;
// The start's own lines, then one capture and one reconnect of a few lines
// each pause, the pauses growing to 5 s.
constexpr std::size_t kMostLines = 150;

struct OutageCase {
  const char* name;
  bool adb_gone_too;  // else only the emulator's file is gone, its adb stays
  const char* repeated;
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class OutageEndToEnd : public HeadlessFarmTest, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(OutageEndToEnd, LogsABoundedNumberOfLinesAndEndsAtOnceWhenAsked) {
  const OutageCase c = GetParam();
  auto settings = farm_->Settings();
  ASSERT_EQ(farm_->MakeEmulator({}), "");
  ASSERT_TRUE(farm_->Start(settings));
  // Gone after the start's checks, as when the emulator is uninstalled under a run.
  ASSERT_NE(WaitForLog("启动任务", 30s), std::string::npos) << Log();
  std::filesystem::remove(farm_->emulator() / "MuMuPlayer.exe");
  if (c.adb_gone_too) std::filesystem::remove(farm_->emulator() / "adb.exe");
  ASSERT_NE(WaitForLog(c.repeated, 30s), std::string::npos) << Log();
  std::this_thread::sleep_for(kRunFor);
  ASSERT_TRUE(farm_->Running()) << Log();

  const std::string log = Log();
  const std::size_t lines = Count(log, "\n");
  EXPECT_LE(lines, kMostLines) << log;
  // Still trying: the link may come back.
  EXPECT_GE(Count(log, c.repeated), 3u) << log;
  RecordProperty("log_lines", static_cast<int>(lines));

  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(farm_->Signal(SIGTERM));
  EXPECT_TRUE(farm_->WaitForEnd(5s)) << "still running 5 s after SIGTERM";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
}

INSTANTIATE_TEST_SUITE_P(Paths, OutageEndToEnd,
                         ::testing::Values(OutageCase{"NoAdbBesideTheEmulator", true, "adb程序序不存在: "},
                                           OutageCase{"OnlyTheAdbAtThePath", false,
                                                      "模拟器启动程序不存在: "}),
                         ByCaseName());

}  // namespace
