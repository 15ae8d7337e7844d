#pragma once
// A process table of listed paths, for the recovery's choice of what to end;
// a kill takes the process off the list and is recorded.
#include <algorithm>
#include <vector>

#include "device/process_table.h"

namespace tarnell::tests {
using namespace tarnell::device;

class FakeProcessTable final : public ProcessTable {
 public:
  explicit FakeProcessTable(std::vector<ProcessInfo> processes = {}) : processes(std::move(processes)) {}
  std::vector<ProcessInfo> List() override { return processes; }
  bool Kill(std::int64_t pid) override {
    const auto it =
        std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
    if (it == processes.end()) return false;
    processes.erase(it);
    killed.push_back(pid);
    return true;
  }

  std::vector<ProcessInfo> processes;
  std::vector<std::int64_t> killed;
};

}  // namespace tarnell::tests
