/*
 * Compares a path's first step, in lower case, with a fixed list of exact names and prefixes.
 */
#include "update/user_file_names.h"

#include <algorithm>
#include <cctype>

#include "update/restart_script.h"

namespace tarnell::update {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Taken as unsigned char, since std::tolower is undefined for the negative values a signed char
  // can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

const std::vector<std::string>& UserFilePatterns() {
  // Static, so that the returned reference stays valid between calls.
  static const std::vector<std::string> patterns = {
      "config.json",         "history.sqlite*", "logs", "dumps", kUnixRestartScript,
      kWindowsRestartScript, kUpdateTempFolder,
  };
  return patterns;
}

bool IsUserFileName(std::string_view first_step) {
  const std::string name = Lower(first_step);
  return std::any_of(UserFilePatterns().begin(), UserFilePatterns().end(),
                     [&name](const std::string& pattern) {
                       // The '*' is cut off before comparing: "history.sqlite*" takes
                       // "History.sqlite-wal", while "logs" does not take "logs2".
                       if (pattern.ends_with('*'))
                         return name.starts_with(Lower(pattern.substr(0, pattern.size() - 1)));
                       return name == Lower(pattern);
                     });
}

}  // namespace tarnell::update
