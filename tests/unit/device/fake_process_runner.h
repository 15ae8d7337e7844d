#pragma once
// A process runner answering from canned results, for the connection
// recovery's decisions; it records every command line and launch.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "device/process_runner.h"

namespace tarnell::tests {

class FakeProcessRunner final : public device::ProcessRunner {
 public:
  // The next command line ending with `tail` gets `result` (in the order
  // given); unmatched ones exit 0 with no output.
  void Answer(const std::string& tail, device::CommandResult result) {
    answers_[tail].push_back(std::move(result));
  }
  void TimeOut(const std::string& tail) { timeouts_.push_back(tail); }

  device::CommandResult RunShell(const std::string& command_line, std::chrono::milliseconds) override {
    commands.push_back(command_line);
    for (auto it = timeouts_.begin(); it != timeouts_.end(); ++it) {
      if (!EndsWith(command_line, *it)) continue;
      timeouts_.erase(it);
      throw device::CommandTimeout("Command '" + command_line + "' timed out after 10 seconds");
    }
    for (auto& [tail, results] : answers_) {
      if (!EndsWith(command_line, tail) || results.empty()) continue;
      device::CommandResult r = results.front();
      results.pop_front();
      return r;
    }
    return {};
  }

  void StartDetached(const std::string& program, const std::string& working_folder) override {
    launches.push_back({program, working_folder});
  }

  std::vector<std::string> commands;
  std::vector<std::pair<std::string, std::string>> launches;

 private:
  static bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
  std::map<std::string, std::deque<device::CommandResult>> answers_;
  std::vector<std::string> timeouts_;
};

}  // namespace tarnell::tests
