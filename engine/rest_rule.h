#pragma once

namespace tarnell::engine {

// Whether the interval lets the party rest at this inn visit: visits 1, R + 2,
// 2R + 3, ... for an interval R. `visit` counts from 1.
bool RestIntervalAllows(int visit, int restintervel);

}  // namespace tarnell::engine
