#include "device/emulator_processes.h"

#include "device/emulator_family.h"

namespace tarnell::device {

namespace {

int KillAll(ProcessTable& table, const std::vector<std::int64_t>& pids) {
  int ended = 0;
  for (std::int64_t pid : pids) ended += table.Kill(pid) ? 1 : 0;
  return ended;
}

}  // namespace

std::vector<std::int64_t> ProcessesAt(const std::vector<ProcessInfo>& processes, const std::string& path,
                                      PathRule rule) {
  std::vector<std::int64_t> pids;
  for (const ProcessInfo& p : processes)
    if (SameExecutable(p.path, path, rule)) pids.push_back(p.pid);
  return pids;
}

std::vector<std::int64_t> HeadlessProcessesOf(const std::vector<ProcessInfo>& processes,
                                              const std::string& emulator_path, PathRule rule) {
  if (FamilyOf(emulator_path) != EmulatorFamily::MuMu) return {};
  const std::string install = FolderOf(FolderOf(emulator_path));
  std::vector<std::int64_t> pids;
  for (const ProcessInfo& p : processes) {
    if (SamePath(FileNameOf(p.path), "MuMuVMMHeadless.exe", PathRule::Windows) &&
        PathInside(p.path, install, rule))
      pids.push_back(p.pid);
  }
  return pids;
}

bool RunsAt(ProcessTable& table, const std::string& path) { return !ProcessesAt(table.List(), path).empty(); }

int KillProcessesAt(ProcessTable& table, const std::string& path) {
  return KillAll(table, ProcessesAt(table.List(), path));
}

int KillEmulatorAt(ProcessTable& table, const std::string& emulator_path) {
  // A path to any other program (a shell, the desktop) is never ended as the emulator.
  if (!FamilyOf(emulator_path)) return 0;
  const std::vector<ProcessInfo> processes = table.List();
  return KillAll(table, ProcessesAt(processes, emulator_path)) +
         KillAll(table, HeadlessProcessesOf(processes, emulator_path));
}

}  // namespace tarnell::device
