#pragma once
// Waiting on the UI thread for something that other threads or queued events
// bring about, with a deadline instead of a guessed sleep.
#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace tarnell::tests {

// Runs the event loop until `done` holds; false if it never did within the limit.
inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tarnell::tests
