// Serving the first navigation target on the dungeon map.
#include "engine/farm_run.h"

std::optional<Position> FarmRun::StateMap_FindSwipeClick(const TargetInfo&) { return std::nullopt; }
std::optional<DungeonState> FarmRun::StateSearch(double, std::vector<TargetInfo>&) { return std::nullopt; }
