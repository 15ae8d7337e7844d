/*
 * Defines the skill groups, the list that joins them and the table of check boxes that refers to
 * them, with lookups by exact name. The constants are built from top to bottom, and this order
 * matters: ALL_SKILLS copies the groups above it, while the table rows hold references to the
 * lists.
 */
#include "common/skills.h"

#include <algorithm>

namespace tarnell::common {

namespace {

SkillList Concat(std::initializer_list<const SkillList*> groups) {
  SkillList all;
  for (const SkillList* group : groups) all.insert(all.end(), group->begin(), group->end());
  return all;
}

bool Contains(const SkillList& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

const SkillList CC_SKILLS = {"KANTIOS"};
const SkillList SECRET_AOE_SKILLS = {"SAoLABADIOS", "SAoLAERLIK", "SAoLAFOROS"};
const SkillList FULL_AOE_SKILLS = {"LAERLIK", "LAMIGAL",  "LAZELOS", "LACONES",
                                   "LAFOROS", "LAHALITO", "LAFERU"};
const SkillList ROW_AOE_SKILLS = {"maerlik", "mahalito", "mamigal", "mazelos",
                                  "maferu",  "macones",  "maforos"};
const SkillList PHYSICAL_SKILLS = {"FPS", "tzalik", "QS", "PS", "DTS", "AP", "AB", "BCS", "HA", "FS", "SB"};

// Must stay below the five groups, or Concat would read lists that are not built yet.
const SkillList ALL_SKILLS =
    Concat({&CC_SKILLS, &SECRET_AOE_SKILLS, &FULL_AOE_SKILLS, &ROW_AOE_SKILLS, &PHYSICAL_SKILLS});

const std::vector<SpellSkillRow> SPELLSEKILL_TABLE = {
    {"btn_enable_all", "所有技能", ALL_SKILLS, 0, 0},
    {"btn_enable_horizontal_aoe", "横排AOE", ROW_AOE_SKILLS, 0, 1},
    {"btn_enable_full_aoe", "全体AOE", FULL_AOE_SKILLS, 1, 0},
    {"btn_enable_secret_aoe", "秘术AOE", SECRET_AOE_SKILLS, 1, 1},
    {"btn_enable_physical", "强力单体", PHYSICAL_SKILLS, 2, 0},
    {"btn_enable_cc", "群体控制", CC_SKILLS, 2, 1},
};

std::string SkillTemplate(const std::string& name) { return "spellskill/" + name; }

// "LAERLIK" gives true and "maerlik" false, since the comparison is exact and the row group is not
// searched.
bool IsAllEnemiesAoeSkill(const std::string& name) {
  return Contains(SECRET_AOE_SKILLS, name) || Contains(FULL_AOE_SKILLS, name);
}

}  // namespace tarnell::common
