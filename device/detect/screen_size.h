#pragma once
// The device's screen as `wm size` reports it, and what to change when it is
// not the 900 x 1600 portrait screen the templates are drawn for.
#include <optional>
#include <string>

namespace tarnell::device {

struct ScreenSize {
  int width = 0;
  int height = 0;
  bool operator==(const ScreenSize&) const = default;
};

inline constexpr ScreenSize kExpectedScreen{900, 1600};

// "Physical size: WxH" and, when set, "Override size: WxH", which is what
// the screen shows; absent when neither line is there.
std::optional<ScreenSize> ParseWmSize(const std::string& output);

// What the user must set, or absent when the screen is right.
std::optional<std::string> ScreenAdvice(const ScreenSize& size);

}  // namespace tarnell::device
