#pragma once
#include <chrono>
#include <string>

namespace tarnell::common {

// The time in the local zone, laid out with strftime's `format`.
std::string FormatLocalTime(std::chrono::system_clock::time_point time, const char* format);

}  // namespace tarnell::common
