#pragma once
// When a run left alone ends by itself: after N laps, after H hours or at a
// time of the local clock, whichever comes first.
#include <optional>
#include <string>

#include "common/farm_config.h"

namespace tarnell::engine {

// Minutes after midnight of "HH:MM" or "H:MM"; absent for anything else.
std::optional<int> ParseTimeOfDay(const std::string& text);

// The first moment after `start` at which the local clock shows
// `minute_of_day`; `start_seconds_of_day` is the local clock's reading at
// `start`. A time earlier in the day than the start is the next day's.
double NextTimeOfDay(double start, int start_seconds_of_day, int minute_of_day);

// The INFO line of the first condition `s` has reached at `now`, or absent.
// `start_seconds_of_day` is the local clock's reading at s.run.runstart.
std::optional<std::string> ReachedStopCondition(const common::FarmConfig& s, double now,
                                                int start_seconds_of_day);

// The run's totals for the stop's notification.
std::string RunTotals(const common::RunState& run, double now);

}  // namespace tarnell::engine
