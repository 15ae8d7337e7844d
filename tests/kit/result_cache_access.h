#pragma once
// The result cache's switch and tally of the calling thread, which the program
// keeps to itself.
#include "vision/result_cache.h"

namespace tarnell::tests {

struct ResultCacheAccess {
  // On by default; off, every check computes afresh (for comparisons).
  static void SetEnabled(bool enabled) { vision::ResultCacheControls::ThisThread().enabled = enabled; }
  // Checks answered from the cache so far.
  static long Hits() { return vision::ResultCacheControls::ThisThread().hits; }
};

}  // namespace tarnell::tests
