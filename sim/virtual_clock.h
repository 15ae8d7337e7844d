#pragma once
// A clock whose pauses advance time instantly: scenario tests run minutes of
// fixed pauses in milliseconds and can assert the time they took.
#include <mutex>

#include "common/clock.h"

namespace tarnell::sim {

class VirtualClock final : public common::Clock {
 public:
  explicit VirtualClock(double start = 1.7e9) : now_(start) {}
  double Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Sleep(double seconds) override {
    if (seconds <= 0) return;
    std::lock_guard lock(mutex_);
    now_ += seconds;
  }
  // Total of all pauses so far, as seen from `since`.
  double Elapsed(double since) {
    std::lock_guard lock(mutex_);
    return now_ - since;
  }

 private:
  std::mutex mutex_;
  double now_;
};

}  // namespace tarnell::sim
