/*
 * Counts the signed karma text down, so three ambushes take "-2" to "-1", "-0" and then "+0".
 */
#include "engine/karma.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnell::engine {

std::optional<std::string> NextKarma(const std::string& value, char sign) {
  if (value.empty() || value.front() != sign) return std::nullopt;
  const std::string count = value.substr(1);
  if (count.empty() || !std::ranges::all_of(count, [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  unsigned long long n = 0;
  // Digits alone do not ensure a fit: a count too large for the type counts as no request.
  if (std::from_chars(count.data(), count.data() + count.size(), n).ec != std::errc{}) return std::nullopt;
  if (n == 0) return std::string(1, sign == '-' ? '+' : '-') + "0";
  return std::string(1, sign) + std::to_string(n - 1);
}

}  // namespace tarnell::engine
