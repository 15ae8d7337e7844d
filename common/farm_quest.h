#pragma once
// A loaded quest of the catalogue and its navigation targets.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/fallback_plan.h"
#include "common/geometry.h"
#include "common/target_pattern.h"

namespace tarnell::common {

// roi of a target: absent, a search region list, or a map point [x, y]
// ("position" and "stair..." targets).
using TargetRoi = std::variant<std::monostate, RegionList, Position>;

struct TargetInfo {
  std::string target;
  // Drags tried in turn while searching the map; an absent entry: look once without dragging.
  std::vector<std::optional<Drag>> swipeDir;
  TargetRoi roi;
  bool activeSpellSequenceOverride = false;
};

// One Edge-of-Town step: search the target with its fallback, and tap it when `press`.
struct EotStep {
  bool press = false;
  TargetPattern target;
  FallbackPlan fallback;
  double wait = 0;
};

struct FarmQuest {
  double dungwaittimeout = 0;
  std::optional<std::vector<TargetInfo>> targetinfolist;
  std::optional<std::vector<EotStep>> eot;
  std::optional<std::string> preeotcheck;
  std::optional<std::vector<std::string>> specialdialogoption;
  std::optional<std::vector<std::string>> specialforcestopingsymbol;
  // Feature template name -> ordered skill names.
  std::optional<nlohmann::ordered_json> spellsequence;
  // "dungeon" makes a dungeon farm; anything else (or absent) a scripted quest.
  std::optional<nlohmann::ordered_json> type;
};

inline bool IsDungeon(const FarmQuest& quest) { return quest.type && *quest.type == "dungeon"; }

}  // namespace tarnell::common
