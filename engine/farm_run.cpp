/*
 * Assembles a run from its settings and environment and ties the parts together. The device layer
 * calls back into the run: to restart the game, to pass captured frames to the watchdog, and to
 * report a failed connect, whose verdict goes to Act. Two log outputs stay registered from
 * constructor to destructor.
 */
#include "engine/farm_run.h"

#include <fmt/format.h>

#include <utility>

#include "common/log.h"
#include "common/run_progress.h"
#include "common/template_literal.h"
#include "engine/error_dump.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

// Every connection of the run goes through its connector: the link is down
// while one is made, and up with the device it gave.
Connector ReportingLinks(Connector connect) {
  // An empty connector stays empty; wrapped, it would test as callable and throw only when used.
  if (!connect) return connect;
  return [connect = std::move(connect)](FarmConfig& setting) {
    ReportProgress(setting.run, LinkChange{});
    std::shared_ptr<DeviceHandle> device = connect(setting);
    // A null device leaves the link reported as down.
    if (device) ReportProgress(setting.run, LinkChange{device->Serial()});
    return device;
  };
}

}  // namespace

// Members initialise in declaration order, so setting_ and clock_ must stay declared before
// device_, which is built from both.
FarmRun::FarmRun(std::shared_ptr<FarmConfig> setting, RunEnvironment env)
    : setting_(std::move(setting)),
      clock_(std::move(env.clock)),
      device_(*setting_, clock_, ReportingLinks(std::move(env.connect))),
      random_(env.seed),
      close_emulator_(std::move(env.close_emulator)),
      log_tail_(std::make_shared<LogTail>(kDumpedLogLines)),
      restart_emulator_(std::move(env.restart_emulator)),
      on_watchdog_(std::move(env.on_watchdog)),
      history_(std::move(env.history)),
      errors_(std::make_shared<ErrorCount>()) {
  device_.SetRestartGame([this](bool skip_screenshot) { restartGame(skip_screenshot); });
  device_.SetLinkObserver({[this](const cv::Mat& frame) { watchdog_.Captured(LookOf(frame)); },
                           [this] { Act(watchdog_.ConnectFailed(clock().Now())); }});
  AddLogOutput(log_tail_);
  AddLogOutput(errors_);
}

FarmRun::~FarmRun() {
  RemoveLogOutput(errors_);
  RemoveLogOutput(log_tail_);
}

bool FarmRun::StopRequested() const {
  return setting_->run.forcestoping && setting_->run.forcestoping->IsSet();
}

bool FarmRun::TapRetry(const cv::Mat& image) {
  // The blank variant is tried only when the first press reports false.
  if (!device().Press(CheckIf(image, "retry"_tpl)) && !device().Press(CheckIf(image, "retry_blank"_tpl)))
    return false;
  LOG_INFO("发现并点击了\"重试\". 你遇到了网络波动.");
  return true;
}

void FarmRun::CallFinishingCallback() {
  if (finished_ || !setting().run.finishingcallback) return;
  // Set before the call, so a callback that throws or calls back in here is not run twice.
  finished_ = true;
  try {
    setting().run.finishingcallback();
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("错误: 结束回调失败: {}", e.what()));
  } catch (...) {
    LOG_ERROR("错误: 结束回调失败.");
  }
}

}  // namespace tarnell::engine
