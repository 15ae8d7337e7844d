#pragma once
// Which templates a run cannot do without: a run does not start without one
// that screen identification and the lap loop always need, and starts with a
// warning when only a skill's or another quest's template is missing.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarnell::engine {

enum class TemplateNeed {
  Always,      // identification, the lap loop, and the chosen quest's own
  Skill,       // a skill or a spell sequence's feature ("spellskill/...")
  OtherQuest,  // only another quest of the catalogue, or another routine, asks for it
};

struct NeededTemplate {
  std::string name;
  TemplateNeed need;
};

// Every name of TemplateNamesAskedFor(catalogue), in its order, with what a
// run of the quest code `farm_target` needs it for.
std::vector<NeededTemplate> TemplateNeeds(const nlohmann::ordered_json& catalogue,
                                          const std::string& farm_target);

}  // namespace tarnell::engine
