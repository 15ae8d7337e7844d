#include "device/process_table.h"

#include <fstream>
#include <iterator>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <tlhelp32.h>
#else
#include <csignal>

#include <signal.h>
#endif

#include "common/utf8_path.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace fs = std::filesystem;

std::string ProgramOfCmdline(const std::string& cmdline) { return cmdline.substr(0, cmdline.find('\0')); }

std::vector<ProcessInfo> ListProcFolder(const fs::path& proc) {
  std::vector<ProcessInfo> processes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(proc, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string program = ProgramOfCmdline({std::istreambuf_iterator<char>(in), {}});
    std::string path = program;
    if (path.empty() || path.front() != '/') {
      std::error_code unreadable;
      path = PathUtf8(fs::read_symlink(entry.path() / "exe", unreadable));
      if (unreadable) continue;
    }
    processes.push_back({std::stoll(name), path});
  }
  return processes;
}

namespace {

#ifdef _WIN32
std::string ImagePath(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t buffer[32768];
  DWORD size = static_cast<DWORD>(std::size(buffer));
  const bool read = QueryFullProcessImageNameW(process, 0, buffer, &size);
  CloseHandle(process);
  if (!read) return {};
  return PathUtf8(fs::path(std::wstring(buffer, size)));
}

std::vector<ProcessInfo> ListSystemProcesses() {
  std::vector<ProcessInfo> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (bool more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    std::string path = ImagePath(entry.th32ProcessID);
    if (!path.empty()) processes.push_back({entry.th32ProcessID, std::move(path)});
  }
  CloseHandle(snapshot);
  return processes;
}

bool KillSystemProcess(std::int64_t pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  const bool ended = TerminateProcess(process, 1);
  CloseHandle(process);
  return ended;
}
#else
std::vector<ProcessInfo> ListSystemProcesses() { return ListProcFolder("/proc"); }

// 0 and -1 would reach whole process groups.
bool KillSystemProcess(std::int64_t pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0; }
#endif

class SystemProcessTable final : public ProcessTable {
 public:
  std::vector<ProcessInfo> List() override { return ListSystemProcesses(); }
  bool Kill(std::int64_t pid) override { return KillSystemProcess(pid); }
};

}  // namespace

std::shared_ptr<ProcessTable> MakeSystemProcessTable() { return std::make_shared<SystemProcessTable>(); }

}  // namespace tarnell::device
