#include "engine/stuck_watchdog.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnell::engine;

using Action = StuckWatchdog::Action;

namespace {

constexpr double kMinute = 60;

cv::Mat Screen(int shade, int rows = 1600, int cols = 900) {
  return cv::Mat(rows, cols, CV_8UC3, cv::Scalar::all(shade));
}
cv::Mat Landscape() { return Screen(120, 900, 1600); }

// A town-like portrait screen: its halves differ, so it is not one flat shade.
cv::Mat Town() {
  cv::Mat town = Screen(90);
  town(cv::Rect(0, 800, 900, 800)).setTo(cv::Scalar(200, 160, 40));
  return town;
}

// `relaunches` relaunches a minute apart from `start`, each after `frame`; the last verdict.
StuckWatchdog::Verdict Relaunches(StuckWatchdog& dog, int relaunches, const cv::Mat& frame,
                                  double start = 0) {
  StuckWatchdog::Verdict verdict;
  for (int i = 0; i < relaunches; ++i) {
    dog.Captured(LookOf(frame));
    verdict = dog.Relaunched(start + i * kMinute);
  }
  return verdict;
}

}  // namespace

TEST(StuckWatchdog, ThreeRelaunchesWithoutALapRestartTheEmulatorThreeMoreStopTheRun) {
  StuckWatchdog dog;
  EXPECT_EQ(Relaunches(dog, 2, Landscape()).action, Action::None);
  const auto stuck = Relaunches(dog, 1, Landscape(), 2 * kMinute);
  EXPECT_EQ(stuck.action, Action::RestartEmulator);
  EXPECT_EQ(stuck.cause, StuckCause::Landscape);
  EXPECT_EQ(Relaunches(dog, 2, Landscape(), 3 * kMinute).action, Action::None);
  const auto stopped = Relaunches(dog, 1, Landscape(), 5 * kMinute);
  EXPECT_EQ(stopped.action, Action::StopRun);
  EXPECT_EQ(stopped.cause, StuckCause::Landscape);
}

TEST(StuckWatchdog, RelaunchesSpreadOverMoreThanThirtyMinutesNeverAct) {
  StuckWatchdog dog;
  for (int i = 0; i < 10; ++i) {
    dog.Captured(LookOf(Town()));
    EXPECT_EQ(dog.Relaunched(i * 16 * kMinute).action, Action::None) << i;
  }
  // The window holds the last two only; a third within 30 minutes of the first of them acts.
  dog.Captured(LookOf(Town()));
  EXPECT_EQ(dog.Relaunched(9 * 16 * kMinute + 10 * kMinute).action, Action::RestartEmulator);
}

TEST(StuckWatchdog, ACompletedLapStartsOverAtEveryStage) {
  StuckWatchdog dog;
  Relaunches(dog, 2, Town());
  dog.LapCompleted();
  EXPECT_EQ(Relaunches(dog, 2, Town(), 3 * kMinute).action, Action::None);
  EXPECT_EQ(Relaunches(dog, 1, Town(), 5 * kMinute).action, Action::RestartEmulator);
  Relaunches(dog, 2, Town(), 6 * kMinute);
  // The emulator's restart helped: the next stuck spell gets its own restart first.
  dog.LapCompleted();
  EXPECT_EQ(Relaunches(dog, 3, Town(), 9 * kMinute).action, Action::RestartEmulator);
}

struct CauseCase {
  const char* name;
  std::vector<cv::Mat> frames_between;  // captured before each of the three relaunches, in turn
  bool connect_failures = false;        // the recoveries are failed reconnects
  StuckCause cause;
};

class StuckCauses : public ::testing::TestWithParam<CauseCase> {};

TEST_P(StuckCauses, NameWhatEveryCaptureAfterTheFirstRecoveryShowed) {
  const CauseCase& c = GetParam();
  StuckWatchdog dog;
  StuckWatchdog::Verdict verdict;
  for (int i = 0; i < 3; ++i) {
    if (!c.frames_between[i].empty()) dog.Captured(LookOf(c.frames_between[i]));
    verdict = c.connect_failures ? dog.ConnectFailed(i * kMinute) : dog.Relaunched(i * kMinute);
  }
  EXPECT_EQ(verdict.action, Action::RestartEmulator);
  EXPECT_EQ(verdict.cause, c.cause);
}

// The portrait frame before the first relaunch is not what a relaunch left.
INSTANTIATE_TEST_SUITE_P(
    Cases, StuckCauses,
    ::testing::Values(
        CauseCase{"landscape", {Town(), Landscape(), Landscape()}, false, StuckCause::Landscape},
        CauseCase{"black", {Town(), Screen(2), Screen(0)}, false, StuckCause::Black},
        CauseCase{"same_screen", {Town(), Town(), Town()}, false, StuckCause::SameScreen},
        CauseCase{"changing_screens", {Town(), Screen(200), Town()}, false, StuckCause::Unknown},
        CauseCase{"mixed_landscape", {Town(), Landscape(), Town()}, false, StuckCause::Unknown},
        CauseCase{"no_connection", {cv::Mat(), cv::Mat(), cv::Mat()}, true, StuckCause::NoConnection},
        CauseCase{"no_capture_no_failure", {cv::Mat(), cv::Mat(), cv::Mat()}, false, StuckCause::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StuckWatchdog, LinesNameTheCauseAndWhatHappensNext) {
  EXPECT_EQ(StuckLine({Action::RestartEmulator, StuckCause::Landscape}, "127.0.0.1:5555"),
            "30分钟内3次重启游戏或重连, 未完成一圈: 模拟器为横屏, 请改为900x1600竖屏. 即将重启模拟器.");
  EXPECT_EQ(StuckLine({Action::StopRun, StuckCause::Landscape}, "127.0.0.1:5555"),
            "重启模拟器后又重启了3次游戏, 仍未完成一圈: 模拟器为横屏, 请改为900x1600竖屏. 脚本停止.");
  EXPECT_NE(StuckLine({Action::StopRun, StuckCause::NoConnection}, "127.0.0.1:16384").find("127.0.0.1:16384"),
            std::string::npos);
}
