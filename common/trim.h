#pragma once
// Command output without the white space around it.
#include <string>

namespace tarnell::common {

inline std::string Trim(const std::string& text) {
  constexpr const char* kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace tarnell::common
