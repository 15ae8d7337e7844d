#pragma once
// The scripted quests, one file each; every routine runs its laps until a
// stop request is seen at the top of a lap.
#include "engine/quests/quest_steps.h"

namespace tarnell::engine {

void Gold7000G(QuestSteps& q);
void RepelEnemyForces(QuestSteps& q);

}  // namespace tarnell::engine
