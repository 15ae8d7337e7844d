#pragma once
// The run entry the controller starts on a worker thread.
#include "common/run_function.h"
#include "engine/farm_run.h"

namespace tarnell::engine {

// Each call of the returned function makes a new run on the production
// environment and runs Farm on the calling thread until the run ends.
common::RunFunction Factory();
// The same on a given environment (the simulated device and a virtual clock in tests).
common::RunFunction Factory(RunEnvironment env);

}  // namespace tarnell::engine
