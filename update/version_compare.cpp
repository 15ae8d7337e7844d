/*
 * Compares versions as text split into digit strings, without converting to integers, so no part
 * can overflow. IsNewerVersion splits both versions, normalises every part with WholeNumber and
 * lets the first differing part decide.
 */
#include "update/version_compare.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tarnell::update {

namespace {

// "1.8" gives "1", "8", "0", as the default stays for a part that is absent. "1." gives an empty
// second part instead, which WholeNumber later refuses.
std::array<std::string, 3> FirstThreeParts(const std::string& version) {
  std::array<std::string, 3> parts{"0", "0", "0"};
  std::size_t start = 0;
  for (std::string& part : parts) {
    const std::size_t dot = version.find('.', start);
    part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Digits only, leading zeros dropped, so parts of any length compare exactly.
std::string WholeNumber(const std::string& part) {
  const bool digits =
      !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw std::invalid_argument(fmt::format("version part is not a whole number: '{}'", part));
  const std::size_t first = part.find_first_not_of('0');
  return first == std::string::npos ? "0" : part.substr(first);
}

// Needs input without leading zeros: then the longer number is larger, so "10" beats "9", and
// equal lengths compare correctly as text.
int CompareNumbers(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

bool IsNewerVersion(const std::string& current, const std::string& candidate) {
  // Every part is read before any comparison, so "1.8.0-rc1" fails even though
  // its second part already decides.
  std::array<std::string, 3> fresh = FirstThreeParts(candidate);
  std::array<std::string, 3> running = FirstThreeParts(current.substr(0, current.find('-')));
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    fresh[i] = WholeNumber(fresh[i]);
    running[i] = WholeNumber(running[i]);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    const int order = CompareNumbers(fresh[i], running[i]);
    if (order != 0) return order > 0;
  }
  // Equal versions are not newer.
  return false;
}

}  // namespace tarnell::update
