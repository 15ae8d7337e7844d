/*
 * Runs one shell command on a detached thread while the caller waits for a limited time. Both
 * sides share a state object that holds the outcome, guarded by its mutex, and whichever lets go
 * last frees it.
 */
#include "device/shell_attempt.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/log.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

struct AttemptState {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  ShellOutcome outcome;
};

}  // namespace

ShellOutcome RunShellAttempt(std::shared_ptr<DeviceHandle> handle, const std::string& command,
                             std::chrono::milliseconds command_limit, std::chrono::milliseconds watchdog) {
  auto state = std::make_shared<AttemptState>();
  // The thread may outlive this call, so it owns the handle and copies of the command and limit,
  // and refers to nothing on the caller's stack.
  std::thread([state, handle = std::move(handle), command, command_limit] {
    ShellOutcome outcome;
    try {
      if (!handle) throw DeviceError(DeviceErrorKind::AbsentHandle, "no device handle");
      outcome.output = handle->Shell(command, command_limit);
    } catch (...) {
      // An exception leaving the thread would end the program, so each one becomes a failure here.
      outcome.failure = CurrentFailure();
    }
    std::lock_guard lock(state->mutex);
    state->outcome = std::move(outcome);
    state->done = true;
    state->done_signal.notify_all();
  }).detach();

  std::unique_lock lock(state->mutex);
  // The predicate covers a thread that finished before the wait began, as well as wakeups without
  // a signal.
  if (!state->done_signal.wait_for(lock, watchdog, [&] { return state->done; })) {
    LOG_DEBUG(kWatchdogText);
    return {std::nullopt, DeviceFailure{DeviceErrorKind::Timeout, kWatchdogText, nullptr}};
  }
  return std::move(state->outcome);
}

}  // namespace tarnell::device
