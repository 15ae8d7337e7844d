// One command phase of a battle.
#include "engine/farm_run.h"

void FarmRun::StateCombat() {}
bool FarmRun::doubleConfirmCastSpell() { return false; }
