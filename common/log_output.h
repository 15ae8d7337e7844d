#pragma once
// Outputs of TarnellLogger. Each output has its own threshold, layout and
// optional filter, and writes one record at a time under its own lock.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/log.h"

namespace tarnell::common {

using LogLayout = std::function<std::string(const LogRecord&)>;
using LogFilter = std::function<bool(const LogRecord&)>;

// "time - LEVEL - [unit:function:line] - message"
std::string FileLayout(const LogRecord& record);
// "time - LEVEL - message"
std::string ConsoleLayout(const LogRecord& record);
// The message alone (the panel's views).
std::string MessageLayout(const LogRecord& record);
// "DEBUG", "INFO", "ERROR".
const char* LevelName(LogLevel level);

// Passes exactly the records flagged `summary`.
bool SummaryLogFilter(const LogRecord& record);

class LogOutput {
 public:
  LogOutput(LogLevel threshold, LogLayout layout, LogFilter filter = {});
  virtual ~LogOutput() = default;
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  // Formats and writes the record if it passes threshold and filter. A failing
  // Write is reported on the process's own standard error, never to the caller
  // (and never back into the logger, which would loop through the redirection).
  void Handle(const LogRecord& record);

 protected:
  // Called under the output's lock with the laid-out text (no line break).
  virtual void Write(const std::string& text, const LogRecord& record) = 0;

 private:
  std::mutex mutex_;
  LogLevel threshold_;
  LogLayout layout_;
  LogFilter filter_;
};

// Outputs stay registered until removed; every record is offered to each of
// them in registration order, a flood of one line as counts (log_repeats.h).
// Adding or removing an output first writes the counts held. Thread-safe.
void AddLogOutput(std::shared_ptr<LogOutput> output);
void RemoveLogOutput(const std::shared_ptr<LogOutput>& output);
// Writes the counts held now; the process's exit does it too.
void FlushLogRepeats();

// Writes the text and a line break straight to the process's own standard
// error, bypassing the redirection into the logger.
void WriteToOwnStderr(const std::string& text);

}  // namespace tarnell::common
