#pragma once
// CONFIG_VAR_LIST: the 17 persisted options, once for the whole program.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/quest_catalogue.h"

namespace tarnell::common {

enum class ConfigKind { Text, YesNo, WholeNumber, TextList };

struct ConfigVar {
  std::string var_name;  // the panel variable
  ConfigKind kind;
  std::string key;  // the settings key, also the FarmConfig field name
  nlohmann::ordered_json default_value;
};

// The 17 rows in order; row 1's default is the first quest name of
// `dungeon_targets`, or "" when it is empty.
std::vector<ConfigVar> MakeConfigVarList(const QuestReflection& dungeon_targets);

// The table of this process, built on first use from DUNGEON_TARGETS (so it
// throws what BuildQuestReflection throws).
const std::vector<ConfigVar>& CONFIG_VAR_LIST();

}  // namespace tarnell::common
