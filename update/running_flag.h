#pragma once
// One run at a time of a blocking operation that any thread may start.
#include <atomic>

namespace tarnell::update {

// Holds the flag while it lives; `held()` is false when another holder had it.
class RunningFlag {
 public:
  explicit RunningFlag(std::atomic<bool>& running) : running_(running), held_(!running.exchange(true)) {}
  ~RunningFlag() {
    if (held_) running_ = false;
  }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

  bool held() const { return held_; }

 private:
  std::atomic<bool>& running_;
  bool held_;
};

}  // namespace tarnell::update
