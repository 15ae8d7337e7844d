#include "engine/rest_rule.h"

namespace tarnell::engine {

bool RestIntervalAllows(int visit, int restintervel) {
  // An interval of -1 would divide by zero; the panel lets it through, so it
  // counts as 0 (rest at every visit).
  const long long divisor = restintervel == -1 ? 1 : static_cast<long long>(restintervel) + 1;
  long long remainder = (static_cast<long long>(visit) - 1) % divisor;
  // The floored remainder takes the divisor's sign.
  if (remainder != 0 && ((remainder < 0) != (divisor < 0))) remainder += divisor;
  return remainder == 0;
}

}  // namespace tarnell::engine
