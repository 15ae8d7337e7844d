/*
 * Breaks a clock time into local calendar parts, from which one function lays out text and the
 * other counts seconds since midnight.
 */
#include "common/local_time.h"

#include <algorithm>
#include <ctime>

namespace tarnell::common {

namespace {
std::tm LocalParts(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
#ifdef _WIN32
  // The Windows function takes its two arguments in the opposite order to the POSIX one.
  localtime_s(&parts, &seconds);
#else
  localtime_r(&seconds, &parts);
#endif
  return parts;
}
}  // namespace

std::string FormatLocalTime(std::chrono::system_clock::time_point time, const char* format) {
  const std::tm parts = LocalParts(time);
  char text[64];
  // strftime gives 0 when the result and its terminator exceed the buffer, so an overlong layout
  // yields an empty string.
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

int LocalSecondsOfDay(std::chrono::system_clock::time_point time) {
  const std::tm parts = LocalParts(time);
  // A leap second counts as the last second of its minute.
  return parts.tm_hour * 3600 + parts.tm_min * 60 + std::min(parts.tm_sec, 59);
}

}  // namespace tarnell::common
