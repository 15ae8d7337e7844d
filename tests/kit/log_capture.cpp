/*
 * Collects log records in memory while a capture object lives: it registers its output on
 * construction and removes it on destruction, and one mutex guards writes and reads.
 */
#include "tests/kit/log_capture.h"

namespace tarnell::tests {
using common::LogFilter;
using common::LogLevel;
using common::LogRecord;

CollectingOutput::CollectingOutput(LogLevel threshold, LogFilter filter)
    : LogOutput(threshold, common::MessageLayout, std::move(filter)) {}

void CollectingOutput::Write(const std::string&, const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
}

std::vector<LogRecord> CollectingOutput::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> CollectingOutput::Messages() const {
  std::vector<std::string> messages;
  // Records() hands over a copy, so logging threads are not held up by this loop.
  for (const LogRecord& record : Records()) messages.push_back(record.message);
  return messages;
}

LogCapture::LogCapture() : output_(std::make_shared<CollectingOutput>()) { common::AddLogOutput(output_); }

LogCapture::~LogCapture() { common::RemoveLogOutput(output_); }

}  // namespace tarnell::tests
