#pragma once
// Figures of another process read from /proc (Linux): processor time per
// thread, resident memory and what it belongs to, and the sleeps recorded by
// pause_recorder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarnell::bench {

struct CpuTimes {
  double process = 0;              // user + system seconds of all threads
  std::map<long, double> threads;  // thread id -> user + system seconds
  double Thread(long id) const;    // 0 for a thread not seen
};
CpuTimes ReadCpuTimes(std::int64_t pid);

struct MemoryFigures {
  double peak_mib = 0;      // VmHWM
  double resident_mib = 0;  // VmRSS
  int threads = 0;
  // Resident MiB by mapped file, "[heap]", "[stack]", anonymous kinds.
  std::map<std::string, double> mappings;
  std::vector<std::pair<std::string, double>> TopMappings(std::size_t count) const;
};
MemoryFigures ReadMemoryFigures(std::int64_t pid);

struct PauseFigures {
  long worker = 0;       // the thread that slept the most: the farming worker
  double requested = 0;  // seconds it asked to sleep within the window
  double slept = 0;      // seconds it actually slept within the window
};
// Sums the worker's sleeps from a pause_recorder file over the window
// [start, end] (system-clock seconds); a sleep across an edge counts in part.
PauseFigures SumPauses(const std::filesystem::path& file, double start, double end);

}  // namespace tarnell::bench
