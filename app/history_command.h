#pragma once
// `tarnell --history [--days N]`: the history's per-day totals and last runs
// as plain tables on the console, for those who farm headless.
#include <filesystem>
#include <ostream>

namespace tarnell::app {

// How many runs the command lists.
inline constexpr int kListedRuns = 10;

// Prints the days among the last `days` up to `now` and the last runs of the
// history in `file`; says there is none yet when the file is missing or
// empty. The exit status: 0, or 1 (the reason on `err`) when the file
// cannot be read.
int PrintHistory(const std::filesystem::path& file, int days, double now, std::ostream& out,
                 std::ostream& err);

}  // namespace tarnell::app
