#pragma once
// What the statistics window and `tarnell --history` read from the history.
// Days and hours are those of the local time zone.
#include <string>
#include <vector>

#include "history/history_records.h"

struct sqlite3;

namespace tarnell::history {

struct DayTotal {
  std::string day;  // 2027-01-04
  int laps = 0;
  double seconds = 0;
  int battles = 0;
  int chests = 0;
  int gold = 0;
};

// Each throws HistoryError when the file cannot be read.
// The days among the last `days` (today included) that have laps, newest first.
std::vector<DayTotal> DayTotals(sqlite3* db, double now, int days);
// The newest `count` laps, newest first.
std::vector<LapRow> LastLaps(sqlite3* db, int count);
// The ends of the laps since `since`, oldest first.
std::vector<double> LapEndsSince(sqlite3* db, double since);
// The newest `count` runs, newest first, with the laps recorded for each.
std::vector<RunRow> LastRuns(sqlite3* db, int count);

}  // namespace tarnell::history
