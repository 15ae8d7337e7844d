#pragma once
#include <chrono>
#include <string>

namespace tarnell::common {

// The time in the local zone, laid out with strftime's `format`.
std::string FormatLocalTime(std::chrono::system_clock::time_point time, const char* format);

// Seconds since the local midnight, 0 to 86399.
int LocalSecondsOfDay(std::chrono::system_clock::time_point time);

}  // namespace tarnell::common
