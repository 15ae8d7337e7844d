#pragma once
// Dumps of what led up to a game restart or a failed run, for the user to
// look at afterwards: logs/dump_<YYYYMMDD_HHMMSS>/ with the last captures and
// the last lines of the log.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::engine {

inline constexpr std::size_t kKeptDumps = 10;
inline constexpr std::size_t kDumpedLogLines = 200;

// Makes a new folder "dump_<local time>" in `logs` ("_2", "_3"... after the
// name when that second has one already), writes the captures into it as
// "capture_1.png" onwards, oldest first, and the lines as "log_tail.txt",
// then removes the oldest dumps beyond kKeptDumps (never the new one). Gives
// the new folder; throws std::runtime_error saying what failed.
std::filesystem::path WriteErrorDump(const std::filesystem::path& logs,
                                     std::chrono::system_clock::time_point time,
                                     const std::vector<cv::Mat>& captures,
                                     const std::vector<std::string>& log_lines);

}  // namespace tarnell::engine
