#pragma once
// Step sequences that several scripted quests share.
#include <functional>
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
void OpenCursedWheelEntry(QuestSteps& q, const std::string& first, const common::FallbackPlan& first_fallback,
                          const std::string& entry);
// While "leap" shows in a fresh capture: `check` when given, a tap on "leap",
// Wait 2, Tap-if `entry`. The game stops showing it after a tap or two; the
// retry limit and the stop event bound a screen that keeps it.
void LeapWhileShown(QuestSteps& q, const std::string& entry, const std::function<void()>& check = {});
// Taps `name` while a fresh capture weighted by `weights` shows it, up to the retry limit.
void TapEveryMarker(QuestSteps& q, const std::string& name, ColourWeights weights, bool save_match = false);
// Into the world map's cave `cave`, dragged into sight by `swipe`. Finishes at
// once when the cave's button or the dungeon view already shows; true when it
// went by the world map.
bool EnterFromWorldMap(QuestSteps& q, const std::string& cave, const std::string& swipe);
// The first three steps of the chapter leaps: the leap `step_one`, the way
// back to the fortress and on to the royal city, each a block of its own.
void LeapThenTravelToRoyalCity(QuestSteps& q, const std::function<void()>& step_one);
// At the top of a lap: reports the lap that ended, then starts counting the next.
void QuestLapSummary(QuestSteps& q, const std::string& quest_word);

}  // namespace tarnell::engine
