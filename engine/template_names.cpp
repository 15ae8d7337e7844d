/*
 * Gathers template names into a sorted set from the literals registered in code, the skill table
 * and the quest catalogue. Each catalogue entry is first turned into a FarmQuest and then walked
 * field by field, so names are taken from the fields a run would load. One entry can also be asked
 * for alone, which leaves out the code and skill names.
 */
#include "engine/template_names.h"

#include <set>

#include "common/farm_quest.h"
#include "common/quest_catalogue.h"
#include "common/skills.h"
#include "common/template_literal.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {
using Json = nlohmann::ordered_json;
using NameSet = std::set<std::string>;

// The entry read the way a run loads it, member by member, so a member the
// run would refuse is left out instead of ending the list.
FarmQuest QuestOf(const Json& entry) {
  FarmQuest quest;
  for (const auto& [key, value] : entry.items()) {
    if (!HasQuestField(key)) continue;
    // The try is inside the loop so that one refused member costs only itself and the rest of the
    // entry is still read.
    try {
      SetQuestField(quest, key, value);
    } catch (const std::exception&) {
      continue;
    }
  }
  return quest;
}

void AddTargets(const std::vector<TargetInfo>& targets, NameSet& names) {
  // A "position" target is a map point; every other kind is searched by its name.
  for (const TargetInfo& target : targets)
    if (target.target != "position") names.insert(target.target);
}

void AddEotSteps(const std::vector<EotStep>& steps, NameSet& names) {
  for (const EotStep& step : steps) {
    names.insert(step.target.names.begin(), step.target.names.end());
    // Only a fallback that taps a template holds a template name in its text; the other kinds are
    // passed over.
    for (const FallbackStep& fallback : step.fallback.steps)
      if (fallback.kind == FallbackStep::Kind::TapTemplate) names.insert(fallback.text);
  }
}

void AddSpellSequence(const Json& sequence, NameSet& names) {
  for (const auto& [feature, skills] : sequence.items()) {
    // The key of each pair is turned into a template name just like the skills listed under it.
    names.insert(SkillTemplate(feature));
    for (const Json& skill : skills) names.insert(SkillTemplate(skill.get<std::string>()));
  }
}

void AddQuest(const FarmQuest& quest, NameSet& names) {
  if (quest.targetinfolist) AddTargets(*quest.targetinfolist, names);
  if (quest.eot) AddEotSteps(*quest.eot, names);
  // An empty check names no template.
  if (quest.preeotcheck && !quest.preeotcheck->empty()) names.insert(*quest.preeotcheck);
  for (const auto& list : {quest.specialdialogoption, quest.specialforcestopingsymbol})
    if (list) names.insert(list->begin(), list->end());
  if (quest.spellsequence) AddSpellSequence(*quest.spellsequence, names);
}
}  // namespace

std::vector<std::string> TemplateNamesAskedFor(const Json& catalogue) {
  const std::vector<std::string> in_code = RegisteredTemplateNames();
  NameSet names(in_code.begin(), in_code.end());
  // The whole skill table is added, whether or not a quest uses the skill.
  for (const std::string& skill : ALL_SKILLS) names.insert(SkillTemplate(skill));
  if (catalogue.is_object()) {
    for (const auto& [code, entry] : catalogue.items())
      if (entry.is_object()) AddQuest(QuestOf(entry), names);
  }
  // Fields left blank in the catalogue can put an empty name in the set, and that is no template.
  names.erase("");
  return {names.begin(), names.end()};
}

// Anything but an object gives an empty list.
std::vector<std::string> TemplateNamesOfQuest(const Json& entry) {
  NameSet names;
  if (entry.is_object()) AddQuest(QuestOf(entry), names);
  names.erase("");
  return {names.begin(), names.end()};
}

// The name is ignored: one threshold serves all templates.
double TemplateThreshold(const std::string&) { return vision::kMatchThreshold; }

}  // namespace tarnell::engine
