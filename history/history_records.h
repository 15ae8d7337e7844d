#pragma once
// The rows of the lap history: one per completed lap, one per run. Times are
// seconds since the epoch, as the run's clock gives them.
#include <optional>
#include <string>

namespace tarnell::history {

struct LapRow {
  double start = 0;
  double end = 0;
  std::string target_code;
  // The name the lap's summary gives the target.
  std::string target_name;
  // The summary's lap time.
  double seconds = 0;
  int battles = 0;
  int chests = 0;
  // 7000 for a "7000G" lap, 0 otherwise.
  int gold = 0;
  int relaunches = 0;
  int errors = 0;
};

enum class RunEnding {
  Stopped,     // the stop event
  Finished,    // the quest's own end (a stop symbol)
  HandedOver,  // the time-leap screen: the gold routine follows in a new run
  Failed,      // an exception ended it
};

struct RunRow {
  double start = 0;
  // Both absent while the run lasts, and for good when its process was killed.
  std::optional<double> end;
  std::optional<RunEnding> ending;
  std::string target_code;
  std::string target_name;
  // Filled by the queries.
  int laps = 0;
};

}  // namespace tarnell::history
