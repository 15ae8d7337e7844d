#pragma once
// Waiting on the UI thread for a run that has been asked to stop.
#include <chrono>
#include <functional>
#include <string>

namespace tarnell::app {

struct RunEndWait {
  // A wait longer than this is said in the log.
  std::chrono::milliseconds report_after{3000};
  // After this the wait ends without the run's end.
  std::chrono::milliseconds give_up_after{60000};
  // Logged at INFO after `report_after`, and at ERROR on giving up with the
  // seconds waited in place of "{}".
  std::string waiting_text = "正在等待当前任务停止，之后重启程序...";
  std::string gave_up_text = "任务未能在{:g}秒内停止，程序未重启。请在任务停止后再次点击\"自动下载\"。";
};

// Blocks the calling thread, without handling events, until `alive` answers
// false: true then; false (logged) once `limits.give_up_after` has passed.
bool WaitForRunEnd(const std::function<bool()>& alive, const RunEndWait& limits);

}  // namespace tarnell::app
