// Watching the party walk.
#include "engine/farm_run.h"

std::optional<DungeonState> FarmRun::StateMoving_CheckFrozen() { return std::nullopt; }
