#pragma once
// A one-shot event: set once by any thread, seen by the run at its checkpoints.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarnell::common {

class StopEvent {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  bool IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
  }
  // Blocks until the event is set or the time has passed; true when set.
  bool WaitFor(std::chrono::duration<double> timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace tarnell::common
