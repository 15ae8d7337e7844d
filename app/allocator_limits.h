#pragma once

namespace tarnell::app {

// Keeps memory freed by the run from staying with the process: a long farm
// decodes thousands of 4 MB captures on several threads.
void BoundAllocatorCaches();

}  // namespace tarnell::app
