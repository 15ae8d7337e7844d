#pragma once
// While alive, collects every record logged by any thread, so a test can
// assert the exact log lines of the code under test.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_output.h"

namespace tarnell::tests {

// An output that keeps what passes its threshold and filter in memory.
class CollectingOutput final : public common::LogOutput {
 public:
  explicit CollectingOutput(common::LogLevel threshold = common::LogLevel::Debug,
                            common::LogFilter filter = {});
  std::vector<common::LogRecord> Records() const;
  // The messages of Records(), in order.
  std::vector<std::string> Messages() const;

 protected:
  void Write(const std::string& text, const common::LogRecord& record) override;

 private:
  mutable std::mutex mutex_;
  std::vector<common::LogRecord> records_;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<common::LogRecord> Records() const { return output_->Records(); }
  std::vector<std::string> Messages() const { return output_->Messages(); }

 private:
  std::shared_ptr<CollectingOutput> output_;
};

}  // namespace tarnell::tests
