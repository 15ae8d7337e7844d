/*
 * Copies a run's counters into RunFigures and calls its progress callback on the caller's own
 * thread.
 */
#include "common/run_progress.h"

#include "common/farm_config.h"

namespace tarnell::common {

RunFigures FiguresOf(const RunState& run) {
  // Filled by position: keep the member order of RunFigures.
  return {run.counterdung, run.countercombat, run.counterchest, run.time_combat_total, run.time_chest_total};
}

void ReportProgress(const RunState& run, const RunProgress& progress) {
  if (run.progresscallback) run.progresscallback(progress);
}

}  // namespace tarnell::common
