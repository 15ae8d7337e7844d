#pragma once
// The quest catalogue resources/quest/quest.json: the quests a run can farm.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/farm_config.h"
#include "common/farm_quest.h"

namespace tarnell::common {

inline constexpr const char* kQuestCatalogue = "resources/quest/quest.json";

// The catalogue file as LoadJson reads it (a missing or unparsable file: an empty object).
nlohmann::ordered_json LoadQuestCatalogue();

// Quest name -> quest code, in catalogue order.
using QuestReflection = std::vector<std::pair<std::string, std::string>>;

// Throws std::runtime_error "不存在'questName'属性: 'questName'." for an entry
// without a name and "Duplicate questName found: '{name}'" for a repeated one;
// a name that is not a text is an error naming the quest.
QuestReflection BuildQuestReflection(const nlohmann::ordered_json& catalogue);
// The same of the catalogue file (a missing or unparsable file: no quests).
QuestReflection BuildQuestReflection();
// Built once per process on first use.
const QuestReflection& DUNGEON_TARGETS();
// The quest code of a quest name; absent when the catalogue has no such name.
std::optional<std::string> QuestCodeOf(const QuestReflection& quests, const std::string& quest_name);

// Reads the catalogue anew and loads the entry of setting.options.farmtarget; its
// "extraConfig" overrides fields of `setting`. Throws std::runtime_error when
// the entry is missing or a member has the wrong kind (naming quest and member).
FarmQuest LoadQuest(FarmConfig& setting);
// The same from a catalogue already read.
FarmQuest QuestFromCatalogue(const nlohmann::ordered_json& catalogue, FarmConfig& setting);

// By-name writes of the eight FarmQuest fields ("_DUNGWAITTIMEOUT", ...).
bool HasQuestField(const std::string& name);
// Throws AttributeError "FarmQuest对象没有属性'{name}'" for an unknown name and
// std::invalid_argument for a value of the wrong kind.
void SetQuestField(FarmQuest& quest, const std::string& name, const nlohmann::ordered_json& value);

}  // namespace tarnell::common
