#pragma once
// Step sequences that several scripted quests share.
#include <string>

#include "engine/quests/quest_steps.h"

namespace tarnell::engine {

// From a town, a dungeon or the leap's arrival back to the fortress's Inn.
void ReturnToFortress(QuestSteps& q);
// From the fortress over the world map to the royal city's guild.
void TravelToRoyalCity(QuestSteps& q);
// A time leap through the ruins' special request `leap`.
void LeapBySpecialRequest(QuestSteps& q, const std::string& leap);
// Opens the cursed wheel by `first` (with its fallback) and taps the chapter entry `entry`.
void OpenCursedWheelEntry(QuestSteps& q, const std::string& first, const FallbackPlan& first_fallback,
                          const std::string& entry);
// At the top of a lap: reports the lap that ended, then starts counting the next.
void QuestLapSummary(QuestSteps& q, const std::string& quest_word);

}  // namespace tarnell::engine
