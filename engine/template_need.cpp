/*
 * Sorts every template name the program can ask for by whether the chosen farm target needs it.
 * The full list comes from the catalogue, and two smaller sets, the chosen entry's names and those
 * asked for without a catalogue, decide the names that no folder settles.
 */
#include "engine/template_need.h"

#include <set>

#include "engine/quests/routines.h"
#include "engine/template_names.h"

namespace tarnell::engine {

namespace {

constexpr std::string_view kSkillFolder = "spellskill/";

// The quest a name belongs to by its folder; absent for a name of no routine's folder.
std::optional<std::string> QuestOfName(const std::string& name) {
  // A name without a folder belongs to no routine and is judged by the sets instead.
  const std::size_t slash = name.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return QuestOfTemplateFolder(std::string_view(name).substr(0, slash));
}

}  // namespace

std::vector<NeededTemplate> TemplateNeeds(const nlohmann::ordered_json& catalogue,
                                          const std::string& farm_target) {
  const nlohmann::ordered_json no_entry = nlohmann::ordered_json::object();
  // Checked first because operator[] on a const JSON object must not be given a missing key; an
  // unlisted target simply adds no names.
  const bool listed = catalogue.is_object() && catalogue.contains(farm_target);
  const std::vector<std::string> chosen_list =
      TemplateNamesOfQuest(listed ? catalogue[farm_target] : no_entry);
  const std::set<std::string> chosen(chosen_list.begin(), chosen_list.end());
  // Without any catalogue the names left are those written in code.
  const std::vector<std::string> in_code = TemplateNamesAskedFor(no_entry);
  const std::set<std::string> code(in_code.begin(), in_code.end());

  std::vector<NeededTemplate> needs;
  for (const std::string& name : TemplateNamesAskedFor(catalogue)) {
    TemplateNeed need = TemplateNeed::Always;
    // The order matters: a skill stays Skill even when the chosen quest lists it, and a routine's
    // folder outranks both sets.
    if (name.starts_with(kSkillFolder)) {
      need = TemplateNeed::Skill;
    } else if (const auto quest = QuestOfName(name)) {
      if (*quest != farm_target) need = TemplateNeed::OtherQuest;
    } else if (!code.contains(name) && !chosen.contains(name)) {
      // A name found only in another quest's entry ends here; one in code or in the chosen entry
      // stays Always.
      need = TemplateNeed::OtherQuest;
    }
    needs.push_back({name, need});
  }
  return needs;
}

}  // namespace tarnell::engine
