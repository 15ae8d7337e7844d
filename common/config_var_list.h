#pragma once
// CONFIG_VAR_LIST: the persisted options, once for the whole program.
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
  // Rows added after the first 17: a settings file without them loads with
  // their defaults and is not reported as lacking them.
  bool optional_in_file = false;
};

// The 17 rows in order, then the optional ones; row 1's default is the first quest name of
// `dungeon_targets`, or "" when it is empty.
std::vector<ConfigVar> MakeConfigVarList(const QuestReflection& dungeon_targets);

// The table of this process, built on first use from DUNGEON_TARGETS (so it
// throws what BuildQuestReflection throws).
const std::vector<ConfigVar>& CONFIG_VAR_LIST();

}  // namespace tarnell::common
