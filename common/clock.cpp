/*
 * Implements the run's clock on the system's wall clock and real thread sleeps, with a stoppable
 * sleep that waits on the stop event instead.
 */
#include "common/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/stop_event.h"

namespace tarnell::common {

double SystemClock::Now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Clock::SleepUnlessStopped(double seconds, const StopEvent*) { Sleep(seconds); }

void SystemClock::SleepUnlessStopped(double seconds, const StopEvent* stop) {
  if (!stop) return Sleep(seconds);
  // A negative pause is raised to zero before the wait.
  stop->WaitFor(std::chrono::duration<double>(std::max(seconds, 0.0)));
}

std::shared_ptr<Clock> MakeSystemClock() { return std::make_shared<SystemClock>(); }

std::chrono::system_clock::time_point SystemTimeOf(double seconds_since_epoch) {
  using namespace std::chrono;
  // The cast must be explicit: going from fractional seconds to whole clock ticks drops what is
  // below one tick.
  return system_clock::time_point(
      duration_cast<system_clock::duration>(duration<double>(seconds_since_epoch)));
}

}  // namespace tarnell::common
