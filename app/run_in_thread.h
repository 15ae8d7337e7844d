#pragma once
#include <functional>

namespace tarnell::app {

// Starts the function on a background thread that does not keep the process
// alive, and returns at once. A failure escaping it is written to standard
// error, which the log turns into ERROR records.
void run_in_thread(std::function<void()> function);

// Runs the function, writing whatever escapes it to standard error; `what`
// names the thread in that report.
void RunReportingFailures(const char* what, const std::function<void()>& function);

}  // namespace tarnell::app
