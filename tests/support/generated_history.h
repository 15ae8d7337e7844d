#pragma once
// A lap history made up for tests: laps of known figures written through the
// production recorder into a real file.
#include <filesystem>
#include <string>

#include "history/sqlite_lap_recorder.h"

namespace tarnell::tests {

// `laps` laps of one run, evenly spread over the `days` days that end at
// `now`: lap i (from 0) lasts 100 + i % 50 seconds, has i % 3 battles, 2
// chests, one relaunch every tenth lap and gold 7000 every fifth. The run ends stopped.
inline void WriteGeneratedHistory(const std::filesystem::path& file, int laps, double now, int days) {
  history::SqliteLapRecorder recorder(file);
  const double span = days * 86400.0;
  recorder.RunStarted({now - span - 60, {}, {}, "mossyCellar", "苔藓地窖"});
  for (int i = 0; i < laps; ++i) {
    const double end = now - span + span * (i + 1) / laps;
    const double seconds = 100 + i % 50;
    const bool gold = i % 5 == 4;
    recorder.LapCompleted({end - seconds, end, gold ? "7000G" : "mossyCellar", gold ? "7000G" : "苔藓地窖",
                           seconds, i % 3, 2, gold ? 7000 : 0, i % 10 == 9 ? 1 : 0, 0});
  }
  recorder.RunEnded(now, history::RunEnding::Stopped);
}

}  // namespace tarnell::tests
