/*
 * Runs the steps in order and starts again from the first when one throws RestartSignal; any other
 * exception passes through to the caller.
 */
#include "common/log.h"
#include "common/run_signals.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

void FarmRun::RestartableSequenceExecution(const std::vector<std::function<void()>>& steps) {
  for (;;) {
    try {
      for (const auto& step : steps) step();
      return;
    } catch (const RestartSignal&) {
      LOG_INFO("任务进度重置中...");
    }
  }
}

}  // namespace tarnell::engine
