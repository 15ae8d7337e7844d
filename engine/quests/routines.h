#pragma once
// The scripted quests, one file each; every routine runs its laps until a
// stop request is seen at the top of a lap.
#include "engine/quests/quest_steps.h"

namespace tarnell::engine {

void Gold7000G(QuestSteps& q);
void Fordraig(QuestSteps& q);
void RepelEnemyForces(QuestSteps& q);
void OneGorgon(QuestSteps& q);
void GoldenChest(QuestSteps& q);
void CaveOfSeparation(QuestSteps& q);
void GiantKiller(QuestSteps& q);

}  // namespace tarnell::engine
