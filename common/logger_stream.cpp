#include "common/logger_stream.h"

#include <utility>
#include <vector>

namespace tarnell::common {

namespace {
// A line break may arrive as "\r\n" from streams in text mode.
std::string WithoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}
}  // namespace

void LoggerStream::Write(std::string_view text) {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    buffer_.append(text);
    std::size_t start = 0;
    for (std::size_t end; (end = buffer_.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = WithoutCarriageReturn(buffer_.substr(start, end - start));
      if (!line.empty()) lines.push_back(std::move(line));
    }
    buffer_.erase(0, start);
  }
  // Logged outside the lock so an output never runs while the buffer is held.
  for (std::string& line : lines) LogWrite(level_, __FILE__, __func__, __LINE__, std::move(line));
}

void LoggerStream::Flush() {
  std::string rest;
  {
    std::lock_guard lock(mutex_);
    rest = WithoutCarriageReturn(std::exchange(buffer_, {}));
  }
  if (!rest.empty()) LogWrite(level_, __FILE__, __func__, __LINE__, std::move(rest));
}

}  // namespace tarnell::common
