#include "vision/chest_open.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/kit/log_capture.h"
#include "tests/kit/synthetic_screen.h"
#include "tests/unit/vision/template_folder.h"
#include "vision/chest_timing.h"

using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace {
// The game's lock screen on its own clock: a cursor sweeping 0..900 px as a
// triangular wave, a bright zone in the bar, the lock icon while it lasts.
// A tap takes effect 0.27 s after it is sent.
class FakeLock final : public Clock {
 public:
  FakeLock(const cv::Mat& cursor, const cv::Mat& lock) : cursor_(cursor), lock_(lock) {}

  static constexpr double kCaptureSeconds = 0.05;
  double period = 1.8, phase = 0.3;
  int zone_first = 560, zone_last = 640;
  double lock_ends = std::numeric_limits<double>::infinity();
  bool opens_on_tap = true;
  int fail_every_nth_clock_read = 0;
  int stop_after_captures = -1;
  double shell_seconds = 0;  // link cost of a command, charged before it reaches the game

  double now = 5000.0;
  std::vector<double> taps;
  std::vector<double> sleeps;
  int captures = 0;

  double CursorX(double t) const { return 900 * triangularWave(t, period, phase); }

  double Now() override { return now; }
  void Sleep(double seconds) override {
    sleeps.push_back(seconds);
    now += seconds;
  }

  ChestOpenIo Io() {
    return {[this](const std::string& command) { return Shell(command); }, [this] { return Capture(); },
            *this, [this] { return stop_after_captures >= 0 && captures >= stop_after_captures; }};
  }

 private:
  std::optional<std::string> Shell(const std::string& command) {
    now += shell_seconds;
    if (command == "date +%s.%N") {
      ++clock_reads_;
      if (fail_every_nth_clock_read > 0 && clock_reads_ % fail_every_nth_clock_read == 0) return std::nullopt;
      return fmt::format("{:.9f}\n", now);
    }
    if (command == "input tap 527 920") {
      taps.push_back(now);
      if (opens_on_tap) lock_ends = std::min(lock_ends, now + 0.27);
    }
    return "";
  }

  cv::Mat Capture() {
    ++captures;
    cv::Mat frame(300, 900, CV_8UC3, cv::Scalar::all(60));
    if (now < lock_ends) {
      frame(cv::Rect(zone_first, 62, zone_last - zone_first + 1, 53)).setTo(cv::Scalar::all(230));
      lock_.copyTo(frame(cv::Rect(500, 200, lock_.cols, lock_.rows)));
      const int left = static_cast<int>(std::lround(CursorX(now))) - cursor_.cols / 2;
      const cv::Rect placed = cv::Rect(left, 130, cursor_.cols, cursor_.rows) & cv::Rect(0, 0, 900, 300);
      if (!placed.empty()) cursor_(placed - cv::Point(left, 130)).copyTo(frame(placed));
    }
    now += kCaptureSeconds;
    return frame;
  }

  cv::Mat cursor_, lock_;
  int clock_reads_ = 0;
};

class ChestOpenTest : public testing::Test {
 protected:
  ChestOpenTest() : game(cursor, lock) {
    folder.Write("cursor", cursor);
    folder.Write("chestOpening", lock);
  }
  TemplateFolder folder;
  const cv::Mat cursor = SyntheticScreen({20, 40}, 21);
  const cv::Mat lock = SyntheticScreen({120, 60}, 22);
  FakeLock game;
};

// The sleep just before each tap, and the waits the log announced.
void ExpectTapsFollowAnnouncedWaits(const FakeLock& game, const std::vector<std::string>& lines) {
  const double command_cost = game.shell_seconds;
  std::vector<double> announced;
  for (const std::string& line : lines) {
    if (line.rfind("预计等待 ", 0) == 0)
      announced.push_back(std::stod(line.substr(std::string("预计等待 ").size())));
  }
  ASSERT_EQ(announced.size(), game.taps.size());
  // Each tap is followed by the 3 s pause; the sleep before it is the wait less
  // 0.27 s, less the tap command's transit (timed on the clock reading) and
  // less the capture's transfer since that reading.
  std::vector<double> before_tap;
  for (size_t i = 0; i + 1 < game.sleeps.size(); ++i) {
    if (game.sleeps[i + 1] == 3.0) before_tap.push_back(game.sleeps[i]);
  }
  ASSERT_EQ(before_tap.size(), announced.size());
  for (size_t i = 0; i < announced.size(); ++i) {
    EXPECT_NEAR(before_tap[i], announced[i] - 0.27 - command_cost - FakeLock::kCaptureSeconds, 1e-9);
  }
}

TEST_F(ChestOpenTest, TimedTapLandsTheCursorInTheBrightZone) {
  LogCapture log;
  ChestOpen(game.Io());
  ASSERT_EQ(game.taps.size(), 1u);
  const double effect = game.taps[0] + 0.27;
  // The wait counts from the clock reading; the capture's transfer after it
  // is taken off, so the cursor (1000 px/s) is at the zone's middle.
  EXPECT_NEAR(game.CursorX(effect), 600, 5) << "cursor when the tap took effect";
  const auto lines = log.Messages();
  EXPECT_EQ(lines.front(), "开始智能开箱(?)...");
  ExpectTapsFollowAnnouncedWaits(game, lines);
  EXPECT_GE(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("t=", 0) == 0; }),
      20);
}

TEST_F(ChestOpenTest, CommandTransitIsTakenOffTheSleep) {
  for (const double shell_seconds : {0.0, 0.03, 0.06}) {
    SCOPED_TRACE(shell_seconds);
    FakeLock lock_game(cursor, lock);
    lock_game.shell_seconds = shell_seconds;
    LogCapture log;
    ChestOpen(lock_game.Io());
    ASSERT_EQ(lock_game.taps.size(), 1u);
    ExpectTapsFollowAnnouncedWaits(lock_game, log.Messages());
    // The tap arrives one transit after it is sent, then takes 0.27 s: it
    // lands in the zone's middle whatever the transit.
    const double effect = lock_game.taps[0] + 0.27;
    EXPECT_NEAR(lock_game.CursorX(effect), 600, 8) << "cursor when the tap took effect";
  }
}

TEST_F(ChestOpenTest, KeepsDecidingUntilTheLockIsGone) {
  game.opens_on_tap = false;
  game.lock_ends = game.now + 25;
  LogCapture log;
  ChestOpen(game.Io());
  EXPECT_GE(game.taps.size(), 2u);
  ExpectTapsFollowAnnouncedWaits(game, log.Messages());
}

TEST_F(ChestOpenTest, LockGoneBeforeTwentySamplesEndsWithoutATap) {
  game.lock_ends = game.now + 1.5;
  ChestOpen(game.Io());
  EXPECT_TRUE(game.taps.empty());
  EXPECT_LT(game.captures, 15);
}

TEST_F(ChestOpenTest, StopRequestEndsSampling) {
  game.stop_after_captures = 5;
  ChestOpen(game.Io());
  EXPECT_TRUE(game.taps.empty());
  EXPECT_EQ(game.captures, 5);
}

// A lock that never opens: the stop or the chest's deadline ends the call,
// whether it is still sampling or already deciding.
TEST_F(ChestOpenTest, ALockThatStaysUpEndsAtTheStopOrTheDeadline) {
  struct Case {
    const char* label;
    bool cursor_seen;
    int stop_after_captures;         // a large count only keeps a deaf loop from running for ever
    std::optional<double> deadline;  // seconds from the start
    const char* line;
  };
  const Case cases[] = {
      {"stop while deciding", true, 60, std::nullopt, "收到停止请求, 中止智能开箱."},
      {"deadline while deciding", true, 3000, 30, "开箱用时过久, 中止智能开箱."},
      {"deadline with the cursor never seen", false, 3000, 30, "开箱用时过久, 中止智能开箱."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.cursor_seen) folder.Write("cursor", SyntheticScreen({20, 40}, 99));
    FakeLock lock_game(cursor, lock);
    lock_game.opens_on_tap = false;
    lock_game.stop_after_captures = c.stop_after_captures;
    const double start = lock_game.now;
    ChestOpenIo io = lock_game.Io();
    if (c.deadline) io.deadline = start + *c.deadline;
    LogCapture log;
    ChestOpen(io);
    EXPECT_EQ(log.Messages().back(), c.line);
    if (c.deadline) {
      EXPECT_GT(lock_game.now - start, *c.deadline);
      // At most one decision pass beyond it: the longest wait and the pause after the tap.
      EXPECT_LT(lock_game.now - start, *c.deadline + 6);
    } else {
      EXPECT_LE(lock_game.captures, c.stop_after_captures + 2);
    }
  }
}

TEST_F(ChestOpenTest, MissingClockReadingsSkipOnlyTheirPass) {
  game.fail_every_nth_clock_read = 3;
  game.opens_on_tap = false;
  game.lock_ends = game.now + 30;
  LogCapture log;
  ChestOpen(game.Io());
  const auto lines = log.Messages();
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "时间或截图获取失败, 本轮不点击.") != lines.end());
  EXPECT_FALSE(game.taps.empty());
  ExpectTapsFollowAnnouncedWaits(game, lines);
}

TEST_F(ChestOpenTest, NeverSeenCursorEndsWithTheLock) {
  folder.Write("cursor", SyntheticScreen({20, 40}, 99));
  game.lock_ends = game.now + 3;
  ChestOpen(game.Io());
  EXPECT_TRUE(game.taps.empty());
}
}  // namespace
