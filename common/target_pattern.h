#pragma once
// What a search looks for: one template name, or a list of names of which the
// first found in a capture wins.
#include <initializer_list>
#include <string>
#include <vector>

namespace tarnell::common {

struct TargetPattern {
  TargetPattern(const char* name) : names{name} {}
  TargetPattern(std::string name) : names{std::move(name)} {}
  TargetPattern(std::initializer_list<std::string> list) : names(list), list(true) {}
  static TargetPattern List(std::vector<std::string> names);

  std::vector<std::string> names;
  bool list = false;  // a list of one name still prints as a list
};

// As log lines print a target: a name bare, a list as ['Inn', 'dungFlag'].
std::string TargetText(const TargetPattern& pattern);

}  // namespace tarnell::common
