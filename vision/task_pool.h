#pragma once
// The parallel steps of matching run on threads of their own that sleep
// while idle: a parallel loop whose threads spin between jobs takes a core
// or more from the emulator beside it for nothing.
#include <functional>

namespace tarnell::vision {

// Runs task(i) for every i in [0, n), the calling thread taking part, and
// returns once all have run; the first exception a task throws is rethrown.
// A call made while another caller's tasks are running (from a task, or
// from a second thread) runs its tasks in the calling thread.
void RunTasks(int n, const std::function<void(int)>& task);

}  // namespace tarnell::vision
