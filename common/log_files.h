#pragma once
// The outputs of a start: the dated log file and the console, and the sweep of
// old log files.
#include <chrono>
#include <filesystem>
#include <memory>

#include "common/log_output.h"

namespace tarnell::common {

// Log files older than this many seconds go at the next start.
inline constexpr double kLogKeepSeconds = 259200;

// Creates `folder` if missing and deletes the program's own entries in it
// last modified more than three days before `now`, known by their names: log
// files "log_%y%m%d-%H%M%S.txt", pre-restart screenshots "%Y%m%d_%H%M%S.png",
// update_restart.log and dump folders "dump_%Y%m%d_%H%M%S[_N]". Anything else
// there is the user's and stays; entries that cannot be deleted (files held
// open elsewhere) are left alone.
void SweepLogFolder(const std::filesystem::path& folder, std::filesystem::file_time_type now);
// The sweep of "logs" in the user's files folder, at this moment.
void SweepLogFolder();

// "log_%y%m%d-%H%M%S.txt" of that local time.
std::string LogFileName(std::chrono::system_clock::time_point time);

// Creates (or empties) the file; throws std::runtime_error when it cannot.
// Threshold DEBUG, file layout.
std::shared_ptr<LogOutput> MakeFileOutput(const std::filesystem::path& file);
// Writes to a duplicate of descriptor `fd`, taken now. Threshold INFO, console layout.
std::shared_ptr<LogOutput> MakeConsoleOutput(int fd);

// Redirects standard output and error into the logger, then adds the file
// output for "logs/log_<now>.txt" in the user's files folder. Gives the file's path;
// when the file cannot be made, says why on the own standard error and adds none.
std::filesystem::path RegisterFileHandler();
// Gives the process back its own standard output and error and adds the
// console output on that standard output.
void RegisterConsoleHandler();

}  // namespace tarnell::common
