#pragma once
// Screen geometry shared by recognition and the engine: (x, y) pixels, x to the
// right, y downwards from the top-left corner of the 900 x 1600 portrait frame.
#include <array>
#include <string>
#include <vector>

namespace tarnell::common {

inline constexpr int kScreenWidth = 900;
inline constexpr int kScreenHeight = 1600;

struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};

// [x, y, width, height]
using Rect = std::array<int, 4>;
// First rectangle: the search window; every further one: an excluded area.
using RegionList = std::vector<Rect>;
// A map drag [x1, y1, x2, y2].
using Drag = std::array<int, 4>;

// "[x, y]", as log lines print a position.
inline std::string ToString(const Position& p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]";
}

}  // namespace tarnell::common
