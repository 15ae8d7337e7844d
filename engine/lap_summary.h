#pragma once
// The lap statistics written at every return to the inn.
#include <string>

#include "common/run_progress.h"

namespace tarnell::engine {

struct LapFigures {
  int completed_laps = 0;
  std::string target_name;
  double total_seconds = 0;
  double lap_seconds = 0;
  int chests = 0;
  double chest_seconds = 0;
  int battles = 0;
  double battle_seconds = 0;
};

// Rounded to two decimals (ties to even on the exact binary value), both written: 20.00.
std::string TwoDecimals(double value);

// Rounded to two decimals (ties to even on the exact binary value) and written
// in the shortest form with at least one decimal: 7.0, 12.3, 60.25.
std::string SummaryNumber(double value);

// Two to five lines; the chest lines only with chests, the battle line only with battles.
std::string LapSummary(const LapFigures& figures);

// What a run has done before its first lap summary: a heading naming the
// target and the lines of LapSummary that need no lap time.
std::string FirstFiguresSummary(const std::string& target_name, const common::RunFigures& figures);

}  // namespace tarnell::engine
