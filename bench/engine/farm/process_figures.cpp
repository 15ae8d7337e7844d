/*
 * Reads the processor time and memory of a running process from Linux's /proc, and sums the sleeps
 * logged in a pause file over a time window. CPU times are running totals, so a caller takes two
 * readings and subtracts them. The worker id that SumPauses finds is the key for looking up that
 * thread in both readings. The /proc readers need the process still alive, while the pause file
 * can be summed after it has ended.
 */
#include "bench/engine/farm/process_figures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "bench/bench_figures.h"

namespace tarnell::bench {

namespace fs = std::filesystem;

namespace {

// utime + stime of a /proc stat line; the command name may hold spaces.
double StatSeconds(const fs::path& stat) {
  std::ifstream in(stat);
  std::string line;
  std::getline(in, line);
  // The last parenthesis ends the name, since the name itself may contain one and the fields after
  // it don't.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  // Fields after the name start at "state" (3rd); utime and stime are the 14th and 15th.
  for (int index = 3; index <= 15 && fields >> field; ++index)
    if (index >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What a mapping's resident pages belong to: its file, or the kind of memory.
std::string MappingName(const std::string& header, double size_kb) {
  std::istringstream fields(header);
  std::string range, perms, offset, device, inode, path;
  fields >> range >> perms >> offset >> device >> inode;
  std::getline(fields >> std::ws, path);
  // The folder is dropped, so the several mappings of one library add up under one name.
  if (!path.empty() && path[0] == '/') return fs::path(path).filename().string();
  if (!path.empty()) return path;
  // glibc gives each further malloc arena a 64 MB reservation.
  if (size_kb >= 60 * 1024) return "anonymous: malloc arenas of other threads";
  if (size_kb == 8192 || size_kb == 8196) return "anonymous: thread stacks";
  return perms.find('x') != std::string::npos ? "anonymous: executable"
                                              : "anonymous: other (large allocations)";
}

}  // namespace

double CpuTimes::Thread(long id) const {
  // A thread missing from a reading counts as 0, so one started between two readings contributes
  // its whole time.
  const auto it = threads.find(id);
  return it == threads.end() ? 0 : it->second;
}

CpuTimes ReadCpuTimes(std::int64_t pid) {
  CpuTimes times;
  const fs::path proc = "/proc/" + std::to_string(pid);
  times.process = StatSeconds(proc / "stat");
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc / "task", ec))
    times.threads[std::stol(task.path().filename().string())] = StatSeconds(task.path() / "stat");
  return times;
}

std::vector<std::pair<std::string, double>> MemoryFigures::TopMappings(std::size_t count) const {
  std::vector<std::pair<std::string, double>> sorted(mappings.begin(), mappings.end());
  std::ranges::sort(sorted, [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > count) sorted.resize(count);
  return sorted;
}

MemoryFigures ReadMemoryFigures(std::int64_t pid) {
  MemoryFigures figures;
  figures.peak_mib = PeakResidentMebibytes(pid).value_or(0);
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) figures.resident_mib = std::stod(line.substr(6)) / 1024;
    if (line.starts_with("Threads:")) figures.threads = std::stoi(line.substr(8));
  }
  std::ifstream smaps(proc / "smaps");
  std::string header;
  double size_kb = 0;
  for (std::string line; std::getline(smaps, line);) {
    const auto colon = line.find(':');
    // A header such as "7f00-7f10 r-xp 0 08:01" also has a colon, but a space comes before it; in
    // "Rss: 4 kB" the colon is first.
    const bool field = colon != std::string::npos && line.find(' ') > colon;
    if (!field) {
      header = line;
    } else if (line.starts_with("Size:")) {
      // Size precedes Rss within a mapping, so the name below is chosen with the right size.
      size_kb = std::stod(line.substr(5));
    } else if (line.starts_with("Rss:")) {
      figures.mappings[MappingName(header, size_kb)] += std::stod(line.substr(4)) / 1024;
    }
  }
  return figures;
}

PauseFigures SumPauses(const fs::path& file, double start, double end) {
  struct Sleep {
    long thread;
    double at, requested, slept;
  };
  std::vector<Sleep> sleeps;
  std::map<long, double> per_thread;
  std::ifstream in(file);
  for (Sleep s; in >> s.thread >> s.at >> s.requested >> s.slept;) {
    sleeps.push_back(s);
    per_thread[s.thread] += s.requested;
  }
  PauseFigures figures;
  if (per_thread.empty()) return figures;
  // The worker is the thread that asked for the most sleep over the whole file, not just within
  // the window.
  figures.worker = std::ranges::max_element(per_thread, {}, [](const auto& p) { return p.second; })->first;
  for (const Sleep& s : sleeps) {
    if (s.thread != figures.worker || s.slept <= 0) continue;
    // For a window of 100 to 110, a sleep at 99 asking 2 s and taking 2.5 s overlaps by 1.5 s; 0.6
    // of it counts, giving 1.2 s requested and 1.5 s slept.
    const double overlap = std::min(end, s.at + s.slept) - std::max(start, s.at);
    if (overlap <= 0) continue;
    // Rounding on large epoch seconds can push the ratio slightly above one.
    const double part = std::min(1.0, overlap / s.slept);
    figures.requested += part * s.requested;
    figures.slept += part * s.slept;
  }
  return figures;
}

}  // namespace tarnell::bench
