#pragma once
// A clock for the connection recovery's tests: it keeps the waits instead of
// waiting. One thread only.
#include <functional>
#include <vector>

#include "common/clock.h"

namespace tarnell::tests {

class PauseLog final : public common::Clock {
 public:
  double Now() override { return now_; }
  void Sleep(double seconds) override {
    now_ += seconds;
    sleeps.push_back(seconds);
    if (on_sleep) on_sleep();
  }

  std::vector<double> sleeps;
  // Acts during each wait, after it is kept.
  std::function<void()> on_sleep;

 private:
  double now_ = 0;
};

}  // namespace tarnell::tests
