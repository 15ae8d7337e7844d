/*
 * Shell and capture calls draw on separate queues, and each call uses up the front step of its
 * own. A call that finds its queue empty answers with an empty result. Steps are functions, so a
 * test can make a call throw or block as well as return data.
 */
#pragma once
// An in-process device whose answers a test scripts one call at a time.
#include <deque>
#include <functional>
#include <mutex>

#include "device/device_handle.h"

namespace tarnell::tests {

class FakeDevice final : public device::DeviceHandle {
 public:
  using ShellStep = std::function<std::string()>;
  using CaptureStep = std::function<std::vector<std::uint8_t>()>;

  explicit FakeDevice(std::string serial = "127.0.0.1:16384") : serial_(std::move(serial)) {}

  void QueueShell(ShellStep step) {
    std::lock_guard lock(mutex_);
    shell_.push_back(std::move(step));
  }
  void QueueCapture(CaptureStep step) {
    std::lock_guard lock(mutex_);
    captures_.push_back(std::move(step));
  }
  std::vector<std::string> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  int captures_taken() {
    std::lock_guard lock(mutex_);
    return captures_taken_;
  }

  std::string Serial() const override { return serial_; }
  std::string Shell(const std::string& command, std::chrono::milliseconds) override {
    ShellStep step = [] { return std::string(); };
    {
      std::lock_guard lock(mutex_);
      // Recorded before the step runs, so a command whose step throws is still listed.
      commands_.push_back(command);
      if (!shell_.empty()) {
        step = std::move(shell_.front());
        shell_.pop_front();
      }
    }
    // Runs after the lock is released, so a step may queue more steps or read Commands() without
    // deadlocking.
    return step();
  }
  std::vector<std::uint8_t> ScreenCapture() override {
    CaptureStep step = [] { return std::vector<std::uint8_t>(); };
    {
      std::lock_guard lock(mutex_);
      // Counts attempts, including those that fail or find no step.
      ++captures_taken_;
      if (!captures_.empty()) {
        step = std::move(captures_.front());
        captures_.pop_front();
      }
    }
    return step();
  }

 private:
  std::string serial_;
  std::mutex mutex_;
  std::deque<ShellStep> shell_;
  std::deque<CaptureStep> captures_;
  std::vector<std::string> commands_;
  int captures_taken_ = 0;
};

}  // namespace tarnell::tests
