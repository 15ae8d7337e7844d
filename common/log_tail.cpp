/*
 * Splits each laid-out record at its line breaks and keeps the newest capacity_ lines, dropping
 * the oldest.
 */
#include "common/log_tail.h"

namespace tarnell::common {

LogTail::LogTail(std::size_t capacity) : LogOutput(LogLevel::Debug, FileLayout), capacity_(capacity) {}

void LogTail::Write(const std::string& text, const LogRecord&) {
  std::lock_guard lock(mutex_);
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('\n', begin);
    // Without a further break end is npos and substr stops at the end of the text: "a\nb" gives
    // "a", then "b".
    lines_.push_back(text.substr(begin, end - begin));
    if (lines_.size() > capacity_) lines_.pop_front();
    if (end == std::string::npos) break;
    begin = end + 1;
  }
}

std::vector<std::string> LogTail::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

}  // namespace tarnell::common
