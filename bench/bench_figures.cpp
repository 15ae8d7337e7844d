#include "bench/bench_figures.h"

#include <algorithm>
#include <fstream>
#include <string>

#ifdef _WIN32
// psapi.h builds on the types of windows.h, which must come first (a block
// of its own, so that sorting keeps the order).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>
#endif

namespace tarnell::bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

#ifdef _WIN32
std::optional<double> PeakResidentMebibytes(std::optional<std::int64_t> pid) {
  const HANDLE process = pid ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(*pid))
                             : GetCurrentProcess();
  if (!process) return std::nullopt;
  PROCESS_MEMORY_COUNTERS counters{};
  const bool read = GetProcessMemoryInfo(process, &counters, sizeof(counters));
  if (pid) CloseHandle(process);
  if (!read) return std::nullopt;
  return counters.PeakWorkingSetSize / 1048576.0;
}
#else
// VmHWM of the process's status in /proc.
std::optional<double> PeakResidentMebibytes(std::optional<std::int64_t> pid) {
  std::ifstream status(pid ? "/proc/" + std::to_string(*pid) + "/status" : std::string("/proc/self/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
  }
  return std::nullopt;
}
#endif

}  // namespace tarnell::bench
