#pragma once
// What a search with fallback does between two looks at the screen, read from
// the fallback value of a step list.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/geometry.h"

namespace tarnell::engine {
using namespace tarnell::common;

struct FallbackStep {
  enum class Kind { Tap, Back, Shell, Template };
  Kind kind;
  Position position;    // Tap
  std::string text;     // Shell: the command; Template: the template name
  bool paced = false;   // a tap of a step list: at least 0.1 s before the next one
};

// The steps to perform in order. An invalid fallback keeps the steps before the
// invalid part and carries the debug line to log after them.
struct FallbackPlan {
  std::vector<FallbackStep> steps;
  std::optional<std::string> invalid;
};

FallbackPlan ParseFallback(const nlohmann::ordered_json& fallback);

}  // namespace tarnell::engine
