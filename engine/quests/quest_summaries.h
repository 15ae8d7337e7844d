#pragma once
// The summary lines the scripted quests write when a lap is done.
#include <string>

namespace tarnell::engine {

// The gold a "7000G" lap earns.
inline constexpr int kGoldPerLap = 7000;

// The n-th "7000G" lap, `cost` seconds long, and its gold per second.
std::string GoldLapSummary(int n, double cost);
// The n-th "fordraig" lap, `cost` seconds long.
std::string FordraigLapSummary(int n, double cost);
// `visits` visits of `interval` two-battle cycles each; the last took `seconds`.
std::string RepelVisitSummary(int visits, int interval, double seconds);

}  // namespace tarnell::engine
