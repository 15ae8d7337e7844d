/*
 * Reads laps and runs back from the history database as plain rows. Each function prepares one
 * statement, binds its limits, steps through the result and copies it out, so nothing returned
 * depends on the connection.
 */
#include "history/history_queries.h"

#include "history/history_texts.h"
#include "history/sqlite_statement.h"

namespace tarnell::history {

// A lap counts for the local day it ended on: one from 23:58 to 00:03 belongs to the second day.
// The dates compare as text, which works because year, month and day stand in that order.
std::vector<DayTotal> DayTotals(sqlite3* db, double now, int days) {
  Statement query(db,
                  "SELECT date(end, 'unixepoch', 'localtime') AS day, count(*), sum(seconds), sum(battles), "
                  "sum(chests), sum(gold) FROM laps "
                  "WHERE day >= date(?1, 'unixepoch', 'localtime', ?2) GROUP BY day ORDER BY day DESC");
  // Today is one of the days, so 7 binds "-6 days".
  query.Bind(1, now).Bind(2, "-" + std::to_string(days - 1) + " days");
  std::vector<DayTotal> totals;
  while (query.Step())
    totals.push_back(
        {query.Text(0), query.Int(1), query.Double(2), query.Int(3), query.Int(4), query.Int(5)});
  return totals;
}

std::vector<LapRow> LastLaps(sqlite3* db, int count) {
  Statement query(db,
                  "SELECT start, end, target_code, target_name, seconds, battles, chests, gold, relaunches, "
                  "errors FROM laps ORDER BY end DESC, id DESC LIMIT ?");
  query.Bind(1, count);
  std::vector<LapRow> laps;
  while (query.Step())
    laps.push_back({query.Double(0), query.Double(1), query.Text(2), query.Text(3), query.Double(4),
                    query.Int(5), query.Int(6), query.Int(7), query.Int(8), query.Int(9)});
  return laps;
}

// The bare column in the filter and the order lets the index on laps(end) serve both.
std::vector<double> LapEndsSince(sqlite3* db, double since) {
  Statement query(db, "SELECT end FROM laps WHERE end >= ? ORDER BY end");
  query.Bind(1, since);
  std::vector<double> ends;
  while (query.Step()) ends.push_back(query.Double(0));
  return ends;
}

// The laps are counted by a subquery per run, so a run without laps still appears, with 0.
std::vector<RunRow> LastRuns(sqlite3* db, int count) {
  Statement query(
      db,
      "SELECT start, end, ending, target_code, target_name, "
      "(SELECT count(*) FROM laps WHERE run_id = runs.id) FROM runs ORDER BY start DESC, id DESC LIMIT ?");
  query.Bind(1, count);
  std::vector<RunRow> runs;
  while (query.Step()) {
    RunRow run;
    run.start = query.Double(0);
    // A NULL read as a double would give 0, a time in 1970, so an unfinished run is left without
    // an end.
    if (!query.IsNull(1)) run.end = query.Double(1);
    if (!query.IsNull(2)) run.ending = RunEndingOfCode(query.Text(2));
    run.target_code = query.Text(3);
    run.target_name = query.Text(4);
    run.laps = query.Int(5);
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace tarnell::history
