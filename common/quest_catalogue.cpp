/*
 * Turns the JSON quest catalogue into a name-to-code list for choosing a quest, and into one
 * filled FarmQuest for a run. The list is read through LoadJson, so an unusable file gives an
 * empty list, while a run reads through ReadCatalogueForRun, which throws instead.
 * QuestFromCatalogue passes the members of the chosen entry to the setters in kQuestFields, then
 * applies extraConfig to the run's settings. A std::invalid_argument from a setter is rethrown as
 * a std::runtime_error that names the quest and the member.
 */
#include "common/quest_catalogue.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "common/catalogue_steps.h"
#include "common/farm_config_fields.h"
#include "common/load_json.h"
#include "common/log.h"
#include "common/resource_path.h"
#include "common/screen_values.h"
#include "common/target_info.h"
#include "common/template_name.h"
#include "common/utf8_path.h"

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Throws std::invalid_argument because that is the one type QuestFromCatalogue catches from a
// setter to add the quest and member names.
[[noreturn]] void WrongKind(std::string_view kind, const Json& value) {
  throw std::invalid_argument(fmt::format("需要{}, 得到: {}", kind, value.dump()));
}

std::vector<std::string> TextList(const Json& j) {
  if (!j.is_array()) WrongKind("文本列表", j);
  // Checked item by item so that a number among the texts is reported with the whole list; get()
  // alone would throw the JSON library's type_error, which the handler in QuestFromCatalogue does
  // not catch. An empty array passes.
  for (const Json& item : j)
    if (!item.is_string()) WrongKind("文本列表", j);
  return j.get<std::vector<std::string>>();
}

std::vector<std::string> TemplateNames(const Json& j) {
  std::vector<std::string> names = TextList(j);
  // Called for its check alone: the names are returned as they were read.
  for (const std::string& name : names) CheckedTemplateName(name);
  return names;
}

struct QuestFieldRow {
  std::string_view name;
  std::function<void(FarmQuest&, const Json&)> set;
};

// The only list of names that HasQuestField and SetQuestField know. Keep the 8 equal to the number
// of rows: a larger size would add a row with an empty name and no setter.
const std::array<QuestFieldRow, 8> kQuestFields = {{
    {"_DUNGWAITTIMEOUT", [](FarmQuest& q, const Json& j) { q.dungwaittimeout = CatalogueSeconds(j); }},
    {"_TARGETINFOLIST",
     [](FarmQuest& q, const Json& j) {
       if (!j.is_array()) WrongKind("目标行列表", j);
       // Collected aside and moved in after the last row, so a row that throws leaves the quest's
       // field as it was.
       std::vector<TargetInfo> targets;
       for (const Json& row : j) targets.push_back(TargetInfoFromRow(row));
       q.targetinfolist = std::move(targets);
     }},
    {"_EOT",
     [](FarmQuest& q, const Json& j) {
       if (!j.is_array()) WrongKind("步骤列表", j);
       std::vector<EotStep> steps;
       for (const Json& row : j) steps.push_back(EotStepFromRow(row));
       q.eot = std::move(steps);
     }},
    {"_preEOTcheck",
     [](FarmQuest& q, const Json& j) {
       if (!j.is_string()) WrongKind("模板名", j);
       q.preeotcheck = CheckedTemplateName(j.get<std::string>());
     }},
    {"_SPECIALDIALOGOPTION", [](FarmQuest& q, const Json& j) { q.specialdialogoption = TemplateNames(j); }},
    {"_SPECIALFORCESTOPINGSYMBOL",
     [](FarmQuest& q, const Json& j) { q.specialforcestopingsymbol = TemplateNames(j); }},
    {"_SPELLSEQUENCE",
     [](FarmQuest& q, const Json& j) {
       if (!j.is_object()) WrongKind("模板名到技能列表的映射", j);
       // The loop only checks, through the exceptions of the two calls; the object itself is then
       // assigned whole.
       for (const auto& [feature, skills] : j.items()) {
         CheckedTemplateName(feature);
         TextList(skills);
       }
       q.spellsequence = j;
     }},
    {"_TYPE", [](FarmQuest& q, const Json& j) { q.type = j; }},
}};

// Members that belong to the catalogue, not to the loaded quest.
const std::set<std::string, std::less<>> kSkippedMembers = {"type", "questName", "questId", "extraConfig"};

// Matches the whole name with letter case, so "_TYPE" finds its row and "_type" gives null.
const QuestFieldRow* FindQuestField(std::string_view name) {
  for (const QuestFieldRow& row : kQuestFields)
    if (row.name == name) return &row;
  return nullptr;
}

[[noreturn]] void MemberError(const std::string& quest, const std::string& member, const std::string& why) {
  throw std::runtime_error(fmt::format("任务'{}'的成员'{}'有误: {}", quest, member, why));
}

// What the program launches and where it connects, and what the panel
// remembers of releases, are the user's to set, not a quest's.
const std::set<std::string, std::less<>> kNotOverridable = {"_EMUPATH", "_ADBPORT", "LAST_VERSION",
                                                            "LATEST_VERSION"};

// Two passes: a forbidden key anywhere is found before the first write, so it leaves the settings
// untouched. In the second pass a refused value throws with the keys before it already set.
void ApplyOverrides(const std::string& quest, const Json& overrides, FarmConfig& setting) {
  for (const auto& [key, value] : overrides.items())
    if (kNotOverridable.contains(key))
      MemberError(quest, "extraConfig", fmt::format("任务不能设置'{}'", key));
  for (const auto& [key, value] : overrides.items()) {
    // An unknown key is logged and skipped, so it does not stop the run.
    if (!HasField(setting, key)) {
      LOG_INFO(fmt::format("Warning: Config has no attribute '{}' to override", key));
      continue;
    }
    try {
      SetField(setting, key, value);
    } catch (const std::exception& e) {
      MemberError(quest, "extraConfig", e.what());
    }
  }
}
// A run cannot start without its catalogue; the file's own state is the message.
Json ReadCatalogueForRun() {
  const fs::path file = ResourcePath(kQuestCatalogue);
  std::error_code ec;
  // Only a definite absence gives the advice to reinstall. When the check itself fails, ec is set
  // and ReadJsonFile below gets to deal with the file.
  if (!fs::exists(file, ec) && !ec)
    throw std::runtime_error(fmt::format("任务目录{}不存在, 请重新安装程序", PathUtf8(file)));
  const Json catalogue = ReadJsonFile(file, kCatalogueJsonLimits);
  if (!catalogue.is_object()) throw std::runtime_error(fmt::format("任务目录{}不是JSON对象", PathUtf8(file)));
  if (catalogue.empty()) throw std::runtime_error(fmt::format("任务目录{}中没有任何任务", PathUtf8(file)));
  return catalogue;
}
}  // namespace

QuestReflection BuildQuestReflection(const Json& catalogue) {
  QuestReflection quests;
  if (!catalogue.is_object()) return quests;
  std::set<std::string> seen;
  for (const auto& [code, entry] : catalogue.items()) {
    if (!entry.is_object()) throw std::runtime_error(fmt::format("任务'{}'不是JSON对象", code));
    if (!entry.contains("questName")) throw std::runtime_error("不存在'questName'属性: 'questName'.");
    const Json& name = entry["questName"];
    if (!name.is_string()) MemberError(code, "questName", "需要文本, 得到: " + name.dump());
    // insert gives false in second when the name is already there. Codes "a" and "b" sharing one
    // questName therefore throw at "b"; QuestCodeOf relies on names being unique, as it returns
    // the first match.
    if (!seen.insert(name.get<std::string>()).second)
      throw std::runtime_error(fmt::format("Duplicate questName found: '{}'", name.get<std::string>()));
    quests.emplace_back(name.get<std::string>(), code);
  }
  return quests;
}

Json LoadQuestCatalogue() { return LoadJson(ResourcePath(kQuestCatalogue), kCatalogueJsonLimits); }

QuestReflection BuildQuestReflection() { return BuildQuestReflection(LoadQuestCatalogue()); }

// Later edits of the file do not show here, although LoadQuest sees them. If the build throws, the
// static stays unset and the next call tries again.
const QuestReflection& DUNGEON_TARGETS() {
  static const QuestReflection quests = BuildQuestReflection();
  return quests;
}

std::optional<std::string> QuestCodeOf(const QuestReflection& quests, const std::string& quest_name) {
  for (const auto& [name, code] : quests)
    if (name == quest_name) return code;
  return std::nullopt;
}

bool HasQuestField(const std::string& name) { return FindQuestField(name) != nullptr; }

void SetQuestField(FarmQuest& quest, const std::string& name, const Json& value) {
  const QuestFieldRow* row = FindQuestField(name);
  if (!row) throw AttributeError(fmt::format("FarmQuest对象没有属性'{}'", name));
  row->set(quest, value);
}

FarmQuest LoadQuest(FarmConfig& setting) { return QuestFromCatalogue(ReadCatalogueForRun(), setting); }

FarmQuest QuestFromCatalogue(const Json& catalogue, FarmConfig& setting) {
  const std::string& code = setting.options.farmtarget;
  // Must come before the lookup: operator[] on a const JSON object requires the key to exist.
  if (!catalogue.contains(code)) throw std::runtime_error(fmt::format("任务目录中没有任务'{}'", code));
  const Json& entry = catalogue[code];
  if (!entry.is_object()) throw std::runtime_error(fmt::format("任务'{}'不是JSON对象", code));

  FarmQuest quest;
  for (const auto& [key, value] : entry.items()) {
    if (HasQuestField(key)) {
      try {
        SetQuestField(quest, key, value);
      } catch (const std::invalid_argument& e) {
        MemberError(code, key, e.what());
      }
    } else if (!kSkippedMembers.contains(key)) {
      // A member that is neither a field nor in kSkippedMembers is only logged; the rest of the
      // entry still loads.
      LOG_INFO(fmt::format("'{}'并不存在于FarmQuest中.", key));
    }
  }
  // Such a lap enters the dungeon and, finding nothing to go to, ends at once, for ever.
  if (IsDungeon(quest) && (!quest.targetinfolist || quest.targetinfolist->empty()))
    MemberError(code, "_TARGETINFOLIST", "地下城任务没有目标");
  // Applied last, so an entry refused above has not changed the settings. An extraConfig that is
  // not an object is passed over without a message.
  if (entry.contains("extraConfig") && entry["extraConfig"].is_object())
    ApplyOverrides(code, entry["extraConfig"], setting);
  return quest;
}

}  // namespace tarnell::common
