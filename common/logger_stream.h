#pragma once
// A writable text stream that turns each non-empty line into a log record at a
// fixed level; the redirected standard output and error feed two of them.
#include <mutex>
#include <string>
#include <string_view>

#include "common/log.h"

namespace tarnell::common {

class LoggerStream {
 public:
  explicit LoggerStream(LogLevel level) : level_(level) {}

  // Logs every complete non-empty line; the text after the last line break
  // waits in the buffer. Any thread.
  void Write(std::string_view text);
  // Logs what the buffer still holds, if anything.
  void Flush();

 private:
  std::mutex mutex_;
  const LogLevel level_;
  std::string buffer_;
};

}  // namespace tarnell::common
