#pragma once
// The run's clock. Every pause and every "now" of the engine goes through it,
// so scenario tests can run minutes of fixed pauses in milliseconds.
#include <chrono>
#include <memory>

namespace tarnell::common {

class StopEvent;

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the epoch, with a fraction.
  virtual double Now() = 0;
  // Blocks the calling thread for that many seconds (virtual time in tests).
  virtual void Sleep(double seconds) = 0;
  // Sleep that a set `stop` (null: none) ends early. Virtual time passes at
  // once anyway, so there it is Sleep.
  virtual void SleepUnlessStopped(double seconds, const StopEvent* stop);
};

class SystemClock final : public Clock {
 public:
  double Now() override;
  void Sleep(double seconds) override;
  void SleepUnlessStopped(double seconds, const StopEvent* stop) override;
};

std::shared_ptr<Clock> MakeSystemClock();

// A reading of Now() as a time of the system clock, for local-time names.
std::chrono::system_clock::time_point SystemTimeOf(double seconds_since_epoch);

}  // namespace tarnell::common
