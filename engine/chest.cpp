// A chest from the opener dialog to its end.
#include "engine/farm_run.h"

std::optional<DungeonState> FarmRun::StateChest() { return DungeonState::Dungeon; }
