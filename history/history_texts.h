#pragma once
// The history's figures as they are stored and as the user reads them: how a
// run ended, times and durations.
#include <optional>
#include <string>

#include "history/history_records.h"

namespace tarnell::history {

const char* RunEndingCode(RunEnding ending);
// Absent for a code this version does not know.
std::optional<RunEnding> RunEndingOfCode(const std::string& code);
// Absent `ending`: the run has not ended, or its process was killed.
std::string RunEndingText(const std::optional<RunEnding>& ending);
// A time of the run's clock in the local zone: 2027-01-04 14:03:59.
std::string LocalTimeText(double seconds_since_epoch);
// Whole seconds as hours, minutes and seconds: 0:02:20, 27:46:40.
std::string DurationText(double seconds);

}  // namespace tarnell::history
