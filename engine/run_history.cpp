// What the run hands to its lap history: the run's start and end, and each
// completed lap with the figures of its summary.
#include "engine/farm_run.h"
#include "history/lap_recorder.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::history;

LapMarks FarmRun::CurrentMarks() const {
  return {setting_->run.countercombat, setting_->run.counterchest, relaunches_, errors_->Count()};
}

void FarmRun::BeginLap() { lap_marks_ = CurrentMarks(); }

void FarmRun::RecordLap(const std::string& name, double start, double end, int gold) {
  const LapMarks now = CurrentMarks();
  if (history_)
    history_->LapCompleted({start, end, setting().options.farmtarget, name, end - start,
                            now.battles - lap_marks_.battles, now.chests - lap_marks_.chests, gold,
                            now.relaunches - lap_marks_.relaunches, now.errors - lap_marks_.errors});
}

void FarmRun::RecordRunStart() {
  BeginLap();
  if (history_)
    history_->RunStarted(
        {clock().Now(), {}, {}, setting().options.farmtarget, setting().options.farmtarget_text});
}

void FarmRun::RecordRunEnd(RunEnding ending) {
  if (history_) history_->RunEnded(clock().Now(), ending);
}

}  // namespace tarnell::engine
