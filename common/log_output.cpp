/*
 * Turns log records into text and decides which of them an output writes. Handle tests the
 * threshold, then the filter, and only then lays out and writes under the output's lock, so the
 * records of one output never interleave. An exception from the layout or from Write ends in
 * Handle.
 */
#include "common/log_output.h"

#include <exception>
#include <utility>

#include "common/local_time.h"

namespace tarnell::common {

namespace {
std::string TimeAndLevel(const LogRecord& record) {
  return FormatLocalTime(record.time, "%Y-%m-%d %H:%M:%S") + " - " + LevelName(record.level);
}
}  // namespace

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Error:
      return "ERROR";
  }
  // Reached only by a value that is none of the enumerators.
  return "ERROR";
}

std::string FileLayout(const LogRecord& record) {
  return TimeAndLevel(record) + " - [" + record.unit + ":" + record.function + ":" +
         std::to_string(record.line) + "] - " + record.message;
}

std::string ConsoleLayout(const LogRecord& record) { return TimeAndLevel(record) + " - " + record.message; }

std::string MessageLayout(const LogRecord& record) { return record.message; }

bool SummaryLogFilter(const LogRecord& record) { return record.summary; }

LogOutput::LogOutput(LogLevel threshold, LogLayout layout, LogFilter filter)
    : threshold_(threshold), layout_(std::move(layout)), filter_(std::move(filter)) {}

void LogOutput::Handle(const LogRecord& record) {
  // Compares the enumerators' numbers: a threshold of Info (20) drops Debug (10) and passes Error
  // (40).
  if (record.level < threshold_) return;
  // Runs before the lock and outside the try, so a filter must bear concurrent calls and must not
  // throw.
  if (filter_ && !filter_(record)) return;
  try {
    std::lock_guard lock(mutex_);
    Write(layout_(record), record);
  } catch (const std::exception& e) {
    WriteToOwnStderr(std::string("日志输出失败: ") + e.what());
  } catch (...) {
    WriteToOwnStderr("日志输出失败");
  }
}

}  // namespace tarnell::common
