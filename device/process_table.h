#pragma once
// The machine's running processes by the full path of their executables, so
// that recovery ends only the emulator and adb server that are ours.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarnell::device {

struct ProcessInfo {
  std::int64_t pid = 0;
  std::string path;  // the executable's full path, UTF-8
};

class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  // Processes whose path cannot be read (other users', ending ones) are left out.
  virtual std::vector<ProcessInfo> List() = 0;
  // Ends the process at once; false when it cannot be ended (gone, not ours).
  virtual bool Kill(std::int64_t pid) = 0;
};

std::shared_ptr<ProcessTable> MakeSystemProcessTable();

// Linux: the processes under a /proc folder. A process's path is its first
// command word when that is a full path (a launcher may run a program under
// the emulator's path), else where its exe link points.
std::vector<ProcessInfo> ListProcFolder(const std::filesystem::path& proc);
// The first word of a /proc/PID/cmdline (words end with NUL bytes).
std::string ProgramOfCmdline(const std::string& cmdline);

}  // namespace tarnell::device
