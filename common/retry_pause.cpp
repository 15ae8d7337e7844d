/*
 * Makes a retry loop wait a little longer on each call, up to a limit.
 */
#include "common/retry_pause.h"

#include <algorithm>

namespace tarnell::common {

void RetryPause::Wait(Clock& clock, const StopEvent* stop) {
  const double pause = next_;
  // Successive calls wait 0, 0.5, 1, 2, 4, 5, 5 seconds.
  next_ = pause == 0 ? kFirstRetryPause : std::min(2 * pause, kLongestRetryPause);
  if (pause > 0) clock.SleepUnlessStopped(pause, stop);
}

}  // namespace tarnell::common
