#pragma once
// The detection fixtures of tests/fixtures/device.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/process_table.h"

namespace tarnell::tests {

inline std::string DeviceFixture(const std::string& name) {
  std::ifstream in(std::string(DEVICE_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// processes.txt: "PID<TAB>PATH" lines, a process list as the enumeration gives it.
inline std::vector<device::ProcessInfo> FixtureProcesses() {
  std::vector<device::ProcessInfo> processes;
  std::istringstream lines(DeviceFixture("processes.txt"));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    processes.push_back({std::stoll(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return processes;
}

}  // namespace tarnell::tests
