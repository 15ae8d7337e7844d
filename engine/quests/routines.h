#pragma once
// The scripted quests, one file each; every routine runs its laps until a
// stop request is seen at the top of a lap.
#include <optional>
#include <string>
#include <string_view>

#include "engine/quests/quest_steps.h"

namespace tarnell::engine {

// The quest whose routine keeps its own templates in the folder `folder` of
// resources/images ("LBC" -> "LBC-oneGorgon"), in any letter case; absent
// for a folder no routine owns.
std::optional<std::string> QuestOfTemplateFolder(std::string_view folder);

void Gold7000G(QuestSteps& q);
void Fordraig(QuestSteps& q);
void RepelEnemyForces(QuestSteps& q);
void OneGorgon(QuestSteps& q);
void GoldenChest(QuestSteps& q);
void CaveOfSeparation(QuestSteps& q);
void GiantKiller(QuestSteps& q);

}  // namespace tarnell::engine
