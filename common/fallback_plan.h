#pragma once
// What a search with fallback does between two looks at the screen: typed
// steps, built in code or read once from the catalogue.
#include <concepts>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/geometry.h"

namespace tarnell::common {

struct Tap {
  int x = 0;
  int y = 0;
};
// The Android back key.
struct Back {};
// Tapped only when the template is in that look's capture.
struct TapTemplate {
  std::string name;
};
// Sent to the device unchanged ("input swipe ...").
struct Shell {
  std::string command;
};

inline constexpr Back kBack{};

struct FallbackStep {
  enum class Kind { Tap, Back, TapTemplate, Shell };

  FallbackStep(Tap tap) : kind(Kind::Tap), point{tap.x, tap.y} {}
  FallbackStep(Position p) : kind(Kind::Tap), point(p) {}
  FallbackStep(Back) : kind(Kind::Back) {}
  FallbackStep(TapTemplate name) : kind(Kind::TapTemplate), text(std::move(name.name)) {}
  FallbackStep(Shell shell) : kind(Kind::Shell), text(std::move(shell.command)) {}
  // A bare text in code names a template; "return" and swipes have their own types.
  FallbackStep(const char* name) : kind(Kind::TapTemplate), text(name) {}
  FallbackStep(std::string name) : kind(Kind::TapTemplate), text(std::move(name)) {}

  Kind kind;
  Position point;    // Tap
  std::string text;  // TapTemplate: the template's name; Shell: the command
};

// The steps in order. The taps of a list are paced, at least 0.1 s apart; a
// lone point is tapped without pacing.
struct FallbackPlan {
  FallbackPlan() = default;
  template <typename Step>
  requires std::constructible_from<FallbackStep, Step> FallbackPlan(Step&& lone)
      : steps{FallbackStep(std::forward<Step>(lone))} {}
  FallbackPlan(std::initializer_list<FallbackStep> list) : steps(list), paced(true) {}
  static FallbackPlan List(std::vector<FallbackStep> steps) {
    FallbackPlan plan;
    plan.steps = std::move(steps);
    plan.paced = true;
    return plan;
  }

  std::vector<FallbackStep> steps;
  bool paced = false;
};

}  // namespace tarnell::common
