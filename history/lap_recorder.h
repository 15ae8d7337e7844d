#pragma once
// Where a run hands its laps. Called on the run's worker thread; an
// implementation never throws and never holds the run up.
#include "history/history_records.h"

namespace tarnell::history {

class LapRecorder {
 public:
  virtual ~LapRecorder() = default;
  // `run.end` and `run.ending` are ignored.
  virtual void RunStarted(const RunRow& run) = 0;
  virtual void LapCompleted(const LapRow& lap) = 0;
  virtual void RunEnded(double end, RunEnding ending) = 0;
};

}  // namespace tarnell::history
