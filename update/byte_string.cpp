/*
 * Turns byte counts and ratios into short text with integer arithmetic only, short_byte_string
 * relying on RoundedHundredths for its scaled values.
 */
#include "update/byte_string.h"

#include <fmt/format.h>

#include <array>

namespace tarnell::update {

std::string RoundedHundredths(std::int64_t numerator, std::int64_t denominator) {
  // Integer arithmetic keeps the exact value, so 3.125 really is halfway.
  const std::int64_t whole = numerator / denominator;
  const std::int64_t rest = numerator % denominator;
  std::int64_t hundredths = whole * 100 + rest * 100 / denominator;
  const std::int64_t remainder = rest * 100 % denominator;
  // A tie goes to the even digit: 25/8 gives 312 with remainder 4, half of 8, and stays 3.12,
  // while 27/8 gives 337 with the same remainder and becomes 3.38.
  if (2 * remainder > denominator || (2 * remainder == denominator && hundredths % 2 == 1)) ++hundredths;

  const std::int64_t fraction = hundredths % 100;
  // A trailing zero is dropped, so 350 reads 3.5 and 300 reads 3.0.
  if (fraction % 10 == 0) return fmt::format("{}.{}", hundredths / 100, fraction / 10);
  return fmt::format("{}.{:02}", hundredths / 100, fraction);
}

std::string short_byte_string(std::int64_t n) {
  struct Unit {
    std::int64_t size;
    const char* name;
  };
  static constexpr std::array<Unit, 3> kUnits{
      {{1024LL * 1024 * 1024, "GB"}, {1024 * 1024, "MB"}, {1024, "KB"}}};
  for (const Unit& unit : kUnits) {
    if (n >= unit.size) return fmt::format("{} {}", RoundedHundredths(n, unit.size), unit.name);
  }
  return fmt::format("{} B", n);
}

}  // namespace tarnell::update
