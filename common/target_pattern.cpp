/*
 * Wraps names as a list pattern and formats patterns for logs: a lone name prints bare, a one-name
 * list as ['Inn'], an empty list as [].
 */
#include "common/target_pattern.h"

namespace tarnell::common {

TargetPattern TargetPattern::List(std::vector<std::string> names) {
  TargetPattern pattern{};
  pattern.names = std::move(names);
  pattern.list = true;
  return pattern;
}

std::string TargetText(const TargetPattern& pattern) {
  if (!pattern.list && pattern.names.size() == 1) return pattern.names.front();
  std::string text = "[";
  for (std::size_t i = 0; i < pattern.names.size(); ++i) text += (i ? ", '" : "'") + pattern.names[i] + "'";
  return text + "]";
}

}  // namespace tarnell::common
