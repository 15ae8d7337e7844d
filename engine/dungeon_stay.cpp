// One stay in a dungeon.
#include "engine/farm_run.h"

void FarmRun::StateDungeon(std::vector<TargetInfo>&) {}
