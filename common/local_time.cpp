/*
 * Breaks a time point into local calendar fields and lets strftime lay them out.
 */
#include "common/local_time.h"

#include <ctime>

namespace tarnell::common {

std::string FormatLocalTime(std::chrono::system_clock::time_point time, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &seconds);
#else
  localtime_r(&seconds, &parts);
#endif
  char text[64];
  // A result that does not fit in 64 bytes gives length 0, hence an empty text.
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace tarnell::common
