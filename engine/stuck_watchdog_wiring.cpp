// What the run does on a verdict of its watchdog.
#include <fmt/format.h>

#include "common/log.h"
#include "common/run_signals.h"
#include "device/shell_words.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

// Logs and saves the evidence first, because the steps at the end may throw or restart the
// emulator.
void FarmRun::Act(const StuckWatchdog::Verdict& verdict) {
  if (verdict.action == StuckWatchdog::Action::None) return;
  // A port that cannot be read as one is shown as its raw setting.
  const std::string endpoint =
      "127.0.0.1:" + AdbPortText(setting().options.adbport).value_or(setting().options.adbport.dump());
  const std::string line = StuckLine(verdict, endpoint);
  LOG_ERROR(line);
  SaveErrorDump();
  const bool stops = verdict.action == StuckWatchdog::Action::StopRun;
  Notify(stops ? "Tarnell: 运行卡住, 已停止" : "Tarnell: 运行卡住, 即将重启模拟器", line);
  if (on_watchdog_) {
    // A std::exception from the callback is only logged, so the stop or restart below still
    // happens.
    try {
      on_watchdog_(stops ? WatchdogEvent::Stopped : WatchdogEvent::Stuck, line);
    } catch (const std::exception& e) {
      LOG_ERROR(fmt::format("错误: 看门狗回调失败: {}", e.what()));
    }
  }
  // Farm catches this, records the run as failed and calls the finishing callback without a second
  // notification.
  if (stops) throw RunStopSignal{};
  if (restart_emulator_) restart_emulator_(setting());
}

}  // namespace tarnell::engine
