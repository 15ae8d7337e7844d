#pragma once
// The skill groups of combat and the skill-group check boxes of the panel.
// A skill name is the template "spellskill/<name>"; letter case matters.
#include <string>
#include <vector>

namespace tarnell::common {

using SkillList = std::vector<std::string>;

extern const SkillList CC_SKILLS;
extern const SkillList SECRET_AOE_SKILLS;
extern const SkillList FULL_AOE_SKILLS;
extern const SkillList ROW_AOE_SKILLS;
extern const SkillList PHYSICAL_SKILLS;

// CC, secret, full, row, physical: the order the panel stores the user's list in.
extern const SkillList ALL_SKILLS;

// One skill-group check box: the box shows "启用" + label; its tick variable is
// button_name + "_var".
struct SpellSkillRow {
  std::string button_name;
  std::string label;
  const SkillList& skills;
  int row;
  int column;
};

extern const std::vector<SpellSkillRow> SPELLSEKILL_TABLE;

// The template of a skill button, or of a spell sequence's feature: "spellskill/<name>".
std::string SkillTemplate(const std::string& name);

// Members of SECRET_AOE_SKILLS or FULL_AOE_SKILLS; the row skills do not count.
bool IsAllEnemiesAoeSkill(const std::string& name);

}  // namespace tarnell::common
