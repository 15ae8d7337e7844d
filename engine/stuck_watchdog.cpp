/*
 * Counts recoveries that led to no completed lap and escalates from nothing, to an emulator
 * restart, to ending the run. Captured adds each look to the tally of the latest recovery, and
 * Relaunched and ConnectFailed both go through Recovered, which opens a new tally and decides the
 * verdict. The cause is judged from those tallies and from the screens kept before each recovery.
 * LapCompleted returns everything but the last screen to the start.
 */
#include "engine/stuck_watchdog.h"

#include <fmt/format.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace tarnell::engine {

namespace {

// Enough to tell the game's screens apart, small enough to keep one per recovery.
const cv::Size kThumbnail{9, 16};
constexpr double kBlackBelow = 0.02 * 255;
// On the 0 to 255 grey scale this is a mean difference of 5.1, so small animations still count as
// the same screen.
constexpr double kSameScreenBelow = 0.02 * 255;

bool SameScreen(const cv::Mat& a, const cv::Mat& b) {
  // An empty thumbnail matches nothing, not even another empty one, so landscape frames cannot add
  // up to "same screen".
  if (a.empty() || b.empty()) return false;
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  return cv::mean(diff)[0] < kSameScreenBelow;
}

std::string CauseText(StuckCause cause, const std::string& endpoint) {
  switch (cause) {
    case StuckCause::Landscape:
      return "模拟器为横屏, 请改为900x1600竖屏";
    case StuckCause::Black:
      return "截图一直是黑屏, 请检查模拟器能否正常显示游戏 (可尝试更换模拟器的显卡渲染模式)";
    case StuckCause::SameScreen:
      return "每次重启前都停在同一个画面, 程序认不出它: 请查看故障现场中的截图, 用模板工具检查该画面的模板";
    case StuckCause::NoConnection:
      return fmt::format("无法连接{}, 请确认模拟器已开启ADB, 且端口与设置中的一致", endpoint);
    case StuckCause::Unknown:
      break;
  }
  return "原因不明, 请查看故障现场中的截图和日志";
}

}  // namespace

CaptureLook LookOf(const cv::Mat& frame) {
  CaptureLook look;
  if (frame.empty()) return look;
  look.landscape = frame.cols > frame.rows;
  const cv::Scalar mean = cv::mean(frame);
  // Averages the three colour channels; a fourth, alpha, is left out because an opaque black frame
  // would otherwise look bright.
  look.black = (mean[0] + mean[1] + mean[2]) / 3.0 < kBlackBelow;
  if (look.landscape) return look;
  cv::Mat grey;
  cv::cvtColor(frame, grey, frame.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  cv::resize(grey, look.thumbnail, kThumbnail, 0, 0, cv::INTER_AREA);
  return look;
}

void StuckWatchdog::Captured(CaptureLook look) {
  // Captures before the first recovery are not tallied; they only update the last screen.
  if (!recoveries_.empty()) {
    Tally& tally = recoveries_.back().after;
    ++tally.captures;
    tally.landscape += look.landscape;
    tally.black += look.black;
  }
  last_screen_ = std::move(look.thumbnail);
}

// One lap also forgets the emulator restart, so later trouble may ask for another one before the
// run is stopped.
void StuckWatchdog::LapCompleted() {
  recoveries_.clear();
  restarted_for_.reset();
  since_restart_ = 0;
}

StuckWatchdog::Verdict StuckWatchdog::Relaunched(double now) { return Recovered(now, false); }

StuckWatchdog::Verdict StuckWatchdog::ConnectFailed(double now) { return Recovered(now, true); }

StuckWatchdog::Verdict StuckWatchdog::Recovered(double now, bool connect_failed) {
  if (restarted_for_) {
    // After the emulator restart the time window no longer applies: the first two recoveries pass
    // and the third stops the run, with the cause found earlier.
    if (++since_restart_ < kRelaunches) return {};
    return {Action::StopRun, *restarted_for_};
  }
  // Copying a cv::Mat shares its pixels, but Captured replaces last_screen_ instead of writing
  // into it, so the stored screen stays as it was. The new entry has age 0, so the loop below ends
  // before the deque is empty. Recoveries at 0, 1000 and 1900 seconds leave two, since the first
  // is older than 1800.
  recoveries_.push_back({now, connect_failed, last_screen_, {}});
  while (now - recoveries_.front().time > kWindowSeconds) recoveries_.pop_front();
  if (static_cast<int>(recoveries_.size()) < kRelaunches) return {};
  // The cause is read from the recoveries, so it has to be found before they are cleared.
  restarted_for_ = CauseOf();
  recoveries_.clear();
  return {Action::RestartEmulator, *restarted_for_};
}

// What the recoveries in the window saw after the first of them: what a
// relaunch left as it was.
StuckCause StuckWatchdog::CauseOf() const {
  Tally seen;
  for (const Recovery& recovery : recoveries_) {
    seen.captures += recovery.after.captures;
    seen.landscape += recovery.after.landscape;
    seen.black += recovery.after.black;
  }
  const bool connect_failed =
      std::any_of(recoveries_.begin(), recoveries_.end(), [](const Recovery& r) { return r.connect_failed; });
  // The newest recovery has no captures yet, so with three in the window the sums cover the two
  // gaps between them.
  if (seen.captures == 0) return connect_failed ? StuckCause::NoConnection : StuckCause::Unknown;
  // Landscape and black need every capture to agree; a single normal frame rules them out.
  if (seen.landscape == seen.captures) return StuckCause::Landscape;
  if (seen.black == seen.captures) return StuckCause::Black;
  const cv::Mat& first = recoveries_.front().screen_before;
  if (std::all_of(recoveries_.begin(), recoveries_.end(),
                  [&](const Recovery& r) { return SameScreen(first, r.screen_before); }))
    return StuckCause::SameScreen;
  return StuckCause::Unknown;
}

std::string StuckLine(const StuckWatchdog::Verdict& verdict, const std::string& endpoint) {
  const std::string cause = CauseText(verdict.cause, endpoint);
  if (verdict.action == StuckWatchdog::Action::StopRun)
    return fmt::format("重启模拟器后又重启了{}次游戏, 仍未完成一圈: {}. 脚本停止.",
                       StuckWatchdog::kRelaunches, cause);
  return fmt::format("30分钟内{}次重启游戏或重连, 未完成一圈: {}. 即将重启模拟器.",
                     StuckWatchdog::kRelaunches, cause);
}

}  // namespace tarnell::engine
