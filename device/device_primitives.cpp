/*
 * Runs shell commands and screen captures on the handle in `setting_.run.adbdevice` and retries
 * while the link fails. DeviceShell and ScreenShot loop alike: attempt, sort the failure by kind,
 * pause, look at the stop event, reconnect through the connector. A reconnect that works ends the
 * call with an absent result, leaving it to the caller to repeat; one that fails starts another
 * round. Press and PressReturn go through DeviceShell and drop its result.
 */
#include "device/device_primitives.h"

#include <fmt/format.h>

#include "common/log.h"
#include "common/run_signals.h"
#include "common/stop_event.h"
#include "device/device_failure.h"
#include "device/shell_attempt.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr std::chrono::seconds kCommandLimit{5};
// Two seconds above kCommandLimit, so that the command's own limit can run out first.
constexpr std::chrono::seconds kWatchdog{7};

bool ShellReconnects(DeviceErrorKind kind) {
  // AbsentHandle and Other are left out; DeviceShell rethrows those to its caller.
  return kind == DeviceErrorKind::Timeout || kind == DeviceErrorKind::ConnectionReset ||
         kind == DeviceErrorKind::ClientFailure || kind == DeviceErrorKind::ImageLibrary;
}

// Bad captures are raised as client failures, so they reconnect too.
bool CaptureReconnects(DeviceErrorKind kind) {
  // Unlike for shell commands, an absent handle reconnects. A timeout does not: ScreenShot then
  // only pauses and captures again.
  return kind == DeviceErrorKind::AbsentHandle || kind == DeviceErrorKind::ClientFailure ||
         kind == DeviceErrorKind::ConnectionReset || kind == DeviceErrorKind::ImageLibrary;
}

std::string Shape(const cv::Mat& frame) {
  return fmt::format("({}, {}, {})", frame.rows, frame.cols, frame.channels());
}

[[noreturn]] void Fail(const std::string& text) { throw DeviceError(DeviceErrorKind::ClientFailure, text); }

}  // namespace

// `capture_` is built from the member `clock_`, as the parameter has been moved from by then;
// `clock_` must stay declared before `capture_`.
DevicePrimitives::DevicePrimitives(FarmConfig& setting, std::shared_ptr<Clock> clock, Connector connect)
    : setting_(setting), clock_(std::move(clock)), connect_(std::move(connect)), capture_(clock_) {}

void DevicePrimitives::SetRestartGame(std::function<void(bool skip_screenshot)> restart) {
  restart_game_ = std::move(restart);
}

void DevicePrimitives::SetLinkObserver(LinkObserver observer) { observer_ = std::move(observer); }

bool DevicePrimitives::StopEndsRetries() {
  // A run without a stop event counts as not stopping.
  if (!setting_.run.forcestoping || !setting_.run.forcestoping->IsSet()) return false;
  LOG_INFO("收到停止请求, 不再重连ADB.");
  return true;
}

void DevicePrimitives::PauseBeforeRetry(RetryPause& pause) {
  pause.Wait(*clock_, setting_.run.forcestoping.get());
}

bool DevicePrimitives::Reconnect() {
  auto device = connect_ ? connect_(setting_) : nullptr;
  if (!device) {
    if (observer_.connect_failed) observer_.connect_failed();
    return false;
  }
  // Replaced only on success, so after a failed reconnect the next attempt still uses the old
  // handle.
  setting_.run.adbdevice = std::move(device);
  LOG_INFO("ADB服务重启成功，设备重新连接");
  return true;
}

std::optional<std::string> DevicePrimitives::DeviceShell(const std::string& command) {
  while (true) {
    ShellOutcome outcome = RunShellAttempt(setting_.run.adbdevice, command, kCommandLimit, kWatchdog);
    if (!outcome.failure) {
      // Only a command that worked resets the pause; a reconnect alone leaves it as long as it has
      // grown.
      shell_pause_.Reset();
      return std::move(outcome.output);
    }
    const DeviceFailure& failure = *outcome.failure;
    LOG_DEBUG(failure.text);
    if (!ShellReconnects(failure.kind)) std::rethrow_exception(failure.error);
    LOG_DEBUG(fmt::format("ADB操作失败. {}", failure.text));
    PauseBeforeRetry(shell_pause_);
    // Asked after the pause, because a stop set meanwhile cuts the pause short and must not be
    // followed by a reconnect.
    if (StopEndsRetries()) return std::nullopt;
    LOG_INFO(fmt::format("ADB异常({})，尝试重启服务...", KindName(failure.kind)));
    // The stop event is asked again only when the reconnect failed, since it may have been set
    // while the connector was working. If neither holds, the same command is tried again.
    if (Reconnect() || StopEndsRetries()) return std::nullopt;
  }
}

cv::Mat DevicePrimitives::CaptureOnce() {
  if (!setting_.run.adbdevice) throw DeviceError(DeviceErrorKind::AbsentHandle, "no device handle");
  // The frame the dumps would let go of lends the new one its memory when
  // nothing else holds it, rather than fresh pages faulted in for each capture.
  cv::Mat room = recent_captures_.TakeOldestWhenFull();
  cv::Mat frame;
  try {
    // Capture may take `room` over and leave it empty. If it is still filled afterwards, on
    // success or failure, it goes back to its old place, so an unused frame is not lost to the
    // dumps.
    frame = capture_.Capture(setting_.run.adbdevice, &room);
  } catch (...) {
    if (!room.empty()) recent_captures_.PutBackOldest(std::move(room));
    throw;
  }
  if (!room.empty()) recent_captures_.PutBackOldest(std::move(room));
  // Comes before the size check, so frames that are about to be rejected are seen as well.
  if (observer_.captured) observer_.captured(frame);
  if (frame.rows == 1600 && frame.cols == 900 && frame.channels() == 3) return frame;
  if (frame.rows == 900 && frame.cols == 1600) {
    LOG_ERROR(fmt::format("截图尺寸错误: 当前{}, 为横屏.", Shape(frame)));
    // The restart's dump shows the user what the screen looked like.
    recent_captures_.Keep(frame);
    // Without the engine's restart nothing can turn the screen; reconnect instead.
    if (!restart_game_) Fail("截图尺寸异常");
    restart_game_(true);
    // Reached only if the restart returns normally; either way ScreenShot sees a RestartSignal.
    throw RestartSignal{};
  }
  LOG_ERROR(fmt::format("截图尺寸错误: 期望(1600,900,3), 实际{}.", Shape(frame)));
  Fail("截图尺寸异常");
}

cv::Mat DevicePrimitives::ScreenShot() {
  while (true) {
    // Stays false after a RestartSignal: the game was restarted but the link is fine, so the loop
    // pauses and captures again without reconnecting.
    bool reconnects = false;
    try {
      cv::Mat frame = CaptureOnce();
      capture_pause_.Reset();
      recent_captures_.Keep(frame);
      return frame;
    } catch (const RestartSignal&) {
      LOG_DEBUG("RestartSignal");
    } catch (const RunStopSignal&) {
      // Must stand before the catch-all, which would otherwise treat the stop as a failed capture
      // and retry.
      throw;
    } catch (...) {
      const DeviceFailure failure = CurrentFailure();
      LOG_DEBUG(failure.text);
      reconnects = CaptureReconnects(failure.kind);
    }
    PauseBeforeRetry(capture_pause_);
    if (StopEndsRetries()) return {};
    if (!reconnects) continue;
    LOG_INFO("adb重启中...");
    if (Reconnect() || StopEndsRetries()) return {};
  }
}

bool DevicePrimitives::Press(std::optional<Position> position) {
  if (!position) return false;
  LOG_DEBUG(fmt::format("按了{} {}", position->x, position->y));
  DeviceShell(fmt::format("input tap {} {}", position->x, position->y));
  // Means that a tap was attempted, not that it arrived: DeviceShell's absent result is not looked
  // at.
  return true;
}

void DevicePrimitives::PressReturn() {
  LOG_DEBUG("按了返回.");
  DeviceShell("input keyevent KEYCODE_BACK");
}

// Uses the same clock as the retry pauses.
void DevicePrimitives::Sleep(double seconds) { clock_->Sleep(seconds); }

}  // namespace tarnell::device
