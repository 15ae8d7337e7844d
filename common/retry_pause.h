#pragma once
// The pauses of a retry loop whose attempts keep failing, so that a fault
// that fails at once cannot spin: none before the first retry, then 0.5 s
// doubling to 5 s. Not thread-safe: one per loop.
#include "common/clock.h"
#include "common/stop_event.h"

namespace tarnell::common {

inline constexpr double kFirstRetryPause = 0.5;
inline constexpr double kLongestRetryPause = 5;

class RetryPause {
 public:
  // Waits the pause now due on `clock` and lengthens the next; a set `stop`
  // (null: none) ends the wait at once.
  void Wait(Clock& clock, const StopEvent* stop);
  // After a success: the next retry follows at once again.
  void Reset() { next_ = 0; }

 private:
  double next_ = 0;
};

}  // namespace tarnell::common
