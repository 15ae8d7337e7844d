/*
 * Polls a predicate every 10 ms on the steady clock, so a change of the system time cannot bend
 * the limits.
 */
#include "app/run_end_wait.h"

#include <fmt/format.h>

#include <thread>

#include "common/log.h"

namespace tarnell::app {

bool WaitForRunEnd(const std::function<bool()>& alive, const RunEndWait& limits) {
  const auto start = std::chrono::steady_clock::now();
  bool reported = false;
  // The run is asked about before the time is checked, so one that ended during the last sleep
  // still counts as ended.
  while (alive()) {
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= limits.give_up_after) {
      LOG_ERROR(fmt::format("任务未能在{:g}秒内停止，程序未重启。请在任务停止后再次点击\"自动下载\"。",
                            std::chrono::duration<double>(limits.give_up_after).count()));
      return false;
    }
    if (!reported && waited >= limits.report_after) {
      LOG_INFO("正在等待当前任务停止，之后重启程序...");
      reported = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tarnell::app
