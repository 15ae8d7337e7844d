#pragma once
// What every benchmark reports the same way: the median of its timings and
// the peak resident memory of a process.
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnell::bench {

// The middle value; with an even count, the mean of the two middle ones. 0 for none.
double Median(std::vector<double> values);

// The peak resident memory so far in MiB, of this process or of the process
// `pid`; absent where it cannot be read (a process gone, or not ours).
std::optional<double> PeakResidentMebibytes(std::optional<std::int64_t> pid = std::nullopt);

}  // namespace tarnell::bench
