#pragma once
// A process table of listed paths, for the recovery's choice of what to end;
// a kill takes the process off the list and is recorded.
#include <algorithm>
#include <vector>

#include "device/process_table.h"

namespace tarnell::tests {

class FakeProcessTable final : public device::ProcessTable {
 public:
  explicit FakeProcessTable(std::vector<device::ProcessInfo> processes = {})
      : processes(std::move(processes)) {}
  std::vector<device::ProcessInfo> List() override { return processes; }
  bool Kill(std::int64_t pid) override {
    const auto it =
        std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
    if (it == processes.end()) return false;
    processes.erase(it);
    killed.push_back(pid);
    return true;
  }

  std::vector<device::ProcessInfo> processes;
  std::vector<std::int64_t> killed;
};

}  // namespace tarnell::tests
