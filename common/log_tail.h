#pragma once
// The newest lines of the log, in the log file's layout, kept in memory so a
// dump can show what led up to a restart or a failed run.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_output.h"

namespace tarnell::common {

// Threshold DEBUG, like the log file. A record of several lines counts as
// several lines.
class LogTail final : public LogOutput {
 public:
  explicit LogTail(std::size_t capacity);
  // Oldest first.
  std::vector<std::string> Lines() const;

 protected:
  void Write(const std::string& text, const LogRecord& record) override;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

}  // namespace tarnell::common
