#pragma once
// What a running farm tells whoever watches it (the panel) while it goes: its
// link to the device and its counters. Reported on the worker thread; a
// receiver hands it on without waiting, as for the finishing callback.
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tarnell::common {

struct RunState;

// The link to the device changed: the serial now connected ("127.0.0.1:16384"),
// or absent while there is none, a reconnect under way included.
struct LinkChange {
  std::optional<std::string> serial;
};

// The counters after a lap began or a battle or chest was counted.
struct RunFigures {
  int lap = 0;  // laps begun (_COUNTERDUNG); 0 before the first
  int battles = 0;
  int chests = 0;
  double battle_seconds = 0;  // booked so far, all battles together
  double chest_seconds = 0;
};

using RunProgress = std::variant<LinkChange, RunFigures>;
using ProgressCallback = std::function<void(const RunProgress&)>;

RunFigures FiguresOf(const RunState& run);
// Hands the progress to the run's progress callback, when it has one.
void ReportProgress(const RunState& run, const RunProgress& progress);

}  // namespace tarnell::common
