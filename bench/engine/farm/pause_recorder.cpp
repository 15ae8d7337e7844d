// Preloaded into the program under measurement (LD_PRELOAD, Linux): records
// every sleep it asks the system for, so a whole-process benchmark can tell
// the engine's own fixed pauses from the rest of a lap's wall time. One line
// per sleep, appended to the file named by TARNELL_PAUSE_LOG:
//   THREAD_ID START_SECONDS REQUESTED_SECONDS SLEPT_SECONDS
// with START_SECONDS on the system clock (seconds since the epoch).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return Seconds(now);
}

int LogFile() {
  static const int fd = [] {
    const char* path = std::getenv("TARNELL_PAUSE_LOG");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

// One write per line: O_APPEND keeps lines of different threads whole.
void Record(double start, double requested, double slept) {
  if (LogFile() < 0) return;
  char line[128];
  const int size = std::snprintf(line, sizeof line, "%ld %.6f %.6f %.6f\n",
                                 static_cast<long>(syscall(SYS_gettid)), start, requested, slept);
  if (size > 0 && write(LogFile(), line, static_cast<size_t>(size)) < 0) return;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The program's children (adb, the emulator launcher, the game) are not measured.
__attribute__((constructor)) void ForgetPreload() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  static const auto next = Next<int (*)(const timespec*, timespec*)>("nanosleep");
  const double start = ClockSeconds(CLOCK_REALTIME), begun = ClockSeconds(CLOCK_MONOTONIC);
  const int result = next(request, remaining);
  Record(start, request ? Seconds(*request) : 0, ClockSeconds(CLOCK_MONOTONIC) - begun);
  return result;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remaining) {
  static const auto next = Next<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
  const double start = ClockSeconds(CLOCK_REALTIME), begun = ClockSeconds(CLOCK_MONOTONIC);
  const double requested = !request                  ? 0
                           : (flags & TIMER_ABSTIME) ? Seconds(*request) - ClockSeconds(clock)
                                                     : Seconds(*request);
  const int result = next(clock, flags, request, remaining);
  Record(start, requested, ClockSeconds(CLOCK_MONOTONIC) - begun);
  return result;
}
