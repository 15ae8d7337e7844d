#pragma once
// Waiting on the UI thread for a run that has been asked to stop.
#include <chrono>
#include <functional>

namespace tarnell::app {

struct RunEndWait {
  // A wait longer than this is said in the log.
  std::chrono::milliseconds report_after{3000};
  // After this the wait ends without the run's end.
  std::chrono::milliseconds give_up_after{60000};
};

// Blocks the calling thread, without handling events, until `alive` answers
// false: true then; false (logged) once `limits.give_up_after` has passed.
bool WaitForRunEnd(const std::function<bool()>& alive, const RunEndWait& limits);

}  // namespace tarnell::app
