#include "common/run_progress.h"

#include "common/farm_config.h"

namespace tarnell::common {

RunFigures FiguresOf(const FarmConfig& s) {
  return {s.counterdung, s.countercombat, s.counterchest, s.time_combat_total, s.time_chest_total};
}

void ReportProgress(const FarmConfig& setting, const RunProgress& progress) {
  if (setting.progresscallback) setting.progresscallback(progress);
}

}  // namespace tarnell::common
