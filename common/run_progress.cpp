#include "common/run_progress.h"

#include "common/farm_config.h"

namespace tarnell::common {

RunFigures FiguresOf(const FarmConfig& s) {
  return {s.run.counterdung, s.run.countercombat, s.run.counterchest, s.run.time_combat_total,
          s.run.time_chest_total};
}

void ReportProgress(const FarmConfig& setting, const RunProgress& progress) {
  if (setting.run.progresscallback) setting.run.progresscallback(progress);
}

}  // namespace tarnell::common
