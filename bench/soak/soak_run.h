#pragma once
// One soak: the real `tarnell --headless` farming tarnell-sim through
// Debian's adb server, a fault drawn for every lap, and at the end the
// program ended at a drawn moment with SIGTERM or SIGINT, as a user closing
// it would. Runs in real time (Linux only).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/soak/soak_faults.h"

namespace tarnell::bench {

struct SoakOptions {
  int laps = 5;
  std::uint32_t seed = 1;
  std::optional<std::filesystem::path> build;  // another build folder's tarnell and tarnell-sim
  std::vector<std::string> kinds;              // the faults to draw from; empty: all
};

struct Injection {
  const SoakFault* fault = nullptr;
  int lap = 0;
  double after_seconds = 0;  // into its lap
  bool met = false;          // the game showed it, or the soak's kill reached its process
  std::chrono::steady_clock::time_point met_at{};
  std::size_t log_from = 0;  // where the log may begin to show the cure
  bool cured = false;        // the log showed a cure of its kind within the fault's cure window
  bool window_closed = false;
  std::size_t cure_end = 0;  // where that cure ends in the log
  bool survived = false;     // cured, and a lap was completed after the cure
};

struct SoakResult {
  std::vector<Injection> injections;
  int laps_completed = 0;
  std::vector<std::string> crashes;  // what went wrong, one line each
  std::vector<std::string> notes;    // what else the user should know (laps that never ended, ...)
  // Faults drawn but never met: the soak did not test what it meant to.
  std::vector<std::string> design_failures;
  bool clean_end = false;         // status 0 after the signal and the log's last line written
  int error_lines = 0;            // "错误: " records of the program's log
  bool config_unchanged = false;  // config.json byte-identical apart from _KARMAADJUST
  std::string ending;             // how the program was ended and how it ended
};

// Prints each lap as it ends; throws std::runtime_error when the soak cannot start.
SoakResult RunSoak(const SoakOptions& options);

}  // namespace tarnell::bench
