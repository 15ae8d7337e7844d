#include "engine/rest_rule.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnell::engine;

namespace {

// The visits 1..10 at which the interval lets the party rest, as "1,4,7,10".
std::string RestVisits(int interval) {
  std::string text;
  for (int visit = 1; visit <= 10; ++visit) {
    if (RestIntervalAllows(visit, interval)) text += (text.empty() ? "" : ",") + std::to_string(visit);
  }
  return text;
}

TEST(RestIntervalAllows, VisitsThatMayRest) {
  const std::pair<int, std::string> cases[] = {
      {0, "1,2,3,4,5,6,7,8,9,10"},
      {1, "1,3,5,7,9"},
      {2, "1,4,7,10"},
      // -1 would divide by zero; it counts as 0.
      {-1, "1,2,3,4,5,6,7,8,9,10"},
      // A negative divisor takes the floored remainder: -2 divides 1 - 1, 3 - 1, ...
      {-3, "1,3,5,7,9"},
  };
  for (const auto& [interval, visits] : cases) EXPECT_EQ(RestVisits(interval), visits) << interval;
}

}  // namespace
