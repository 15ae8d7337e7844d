#pragma once
// Counts the ERROR records logged while it is registered: the errors of a
// run's laps, counted where every error is written.
#include <atomic>

#include "common/log_output.h"

namespace tarnell::engine {

class ErrorCount final : public common::LogOutput {
 public:
  ErrorCount();
  int Count() const { return count_.load(); }

 protected:
  void Write(const std::string& text, const common::LogRecord& record) override;

 private:
  std::atomic<int> count_ = 0;
};

}  // namespace tarnell::engine
