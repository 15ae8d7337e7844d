/*
 * Checks catalogue numbers against the screen and the longest pause, then converts them. Each
 * reader tests kind and count first, then the range, and rounds last; the order matters because
 * Within and Whole need a number.
 */
#include "common/screen_values.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;

[[noreturn]] void OffScreen(const Json& value) {
  throw std::invalid_argument(fmt::format("{}超出{}x{}的屏幕", value.dump(), kScreenWidth, kScreenHeight));
}

bool IsNumbers(const Json& value, std::size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  for (const Json& item : value)
    if (!item.is_number()) return false;
  return true;
}

// Compared as a double first, so that no integer wraps on its way to an int.
bool Within(const Json& number, double low, double high) {
  const double v = number.get<double>();
  return v >= low && v <= high;
}

// Call only after a range check; halves round away from zero, so 449.5 gives 450.
int Whole(const Json& number) { return static_cast<int>(std::lround(number.get<double>())); }

// The bounds apply before rounding: x = 899 passes, 899.4 is refused.
bool OnScreen(const Json& x, const Json& y) {
  return Within(x, 0, kScreenWidth - 1) && Within(y, 0, kScreenHeight - 1);
}
}  // namespace

Position ScreenPoint(const Json& pair) {
  if (!IsNumbers(pair, 2) || !OnScreen(pair[0], pair[1])) OffScreen(pair);
  return {Whole(pair[0]), Whole(pair[1])};
}

Drag ScreenDrag(const Json& drag) {
  if (!IsNumbers(drag, 4) || !OnScreen(drag[0], drag[1]) || !OnScreen(drag[2], drag[3])) OffScreen(drag);
  return {Whole(drag[0]), Whole(drag[1]), Whole(drag[2]), Whole(drag[3])};
}

Rect ScreenRect(const Json& rect) {
  if (!IsNumbers(rect, 4) || !Within(rect[0], 0, kScreenWidth - 1) ||
      !Within(rect[1], 0, kScreenHeight - 1) || !Within(rect[2], 1, kScreenWidth) ||
      !Within(rect[3], 1, kScreenHeight))
    OffScreen(rect);
  const Rect whole = {Whole(rect[0]), Whole(rect[1]), Whole(rect[2]), Whole(rect[3])};
  // Tested again on the rounded values: [0.5, 0, 899.5, 10] sums to 900 across, but rounds to 1 +
  // 900 = 901 and is refused.
  if (whole[0] + whole[2] > kScreenWidth || whole[1] + whole[3] > kScreenHeight) OffScreen(rect);
  return whole;
}

double CatalogueSeconds(const Json& value) {
  if (!value.is_number() || !Within(value, 0, kLongestCatalogueWait))
    throw std::invalid_argument(
        fmt::format("需要0到{}之间的秒数, 得到: {}", kLongestCatalogueWait, value.dump()));
  return value.get<double>();
}

}  // namespace tarnell::common
