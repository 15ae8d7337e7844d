/*
 * Checks which names TemplateNamesAskedFor gathers. The first test passes an empty catalogue, so
 * its names come from _tpl literals and the skill tables; the second passes kCatalogue and looks
 * for the names its entries hold. Lists is the lookup both share.
 */
#include "engine/template_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/skills.h"
#include "common/template_literal.h"

using namespace tarnell::common;
using namespace tarnell::engine;

using Json = nlohmann::ordered_json;

namespace {
// Written only here: the list must learn them from this file alone.
constexpr const char* kTableOfThisTest[] = {"testOnly/inATable"_tpl, "testOnly/alsoInATable"_tpl};

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Names sit at several depths here, such as cellarBell inside a nested fallback list. The second
// entry has text where a target list belongs, and that must not hide its other key.
const Json kCatalogue = Json::parse(R"({
  "cellar": {"questName": "地窖", "_TYPE": "dungeon",
    "_EOT": [["press", "cellarGate", ["EdgeOfTown", [1, 1]], 1],
             ["find", ["cellarStairs", "cellarDoor"], ["return", "input swipe 1 2 3 4", "cellarBell"], 2]],
    "_preEOTcheck": "cellarNotice",
    "_SPECIALDIALOGOPTION": ["cellarYes"],
    "_SPECIALFORCESTOPINGSYMBOL": ["cellarEnd"],
    "_SPELLSEQUENCE": {"cellarBoss": ["cellarSpell", "defend"]},
    "_TARGETINFOLIST": [["chest"], ["position", "左上", [455, 705]], ["stair_down", "右下", [735, 1095]],
                        ["cellarExit", "右上"]]},
  "broken": {"questName": "坏", "_TARGETINFOLIST": "not a list", "_SPECIALDIALOGOPTION": ["brokenButListed"]}
})");
}  // namespace

TEST(TemplateNames, ListsTheLiteralsOfCodeAndTheSkillTables) {
  const auto names = TemplateNamesAskedFor(Json::object());
  for (const char* name : kTableOfThisTest) EXPECT_TRUE(Lists(names, name)) << name;
  // `names` was filled before this line runs, so finding the literal shows that it is registered
  // without being executed first.
  EXPECT_TRUE(Lists(names, "testOnly/atACallSite"_tpl));
  for (const std::string& skill : ALL_SKILLS) EXPECT_TRUE(Lists(names, "spellskill/" + skill)) << skill;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // adjacent_find compares neighbours only; it rules out duplicates because the list is sorted.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(TemplateNames, ListsEveryTemplateTheCatalogueNames) {
  const auto names = TemplateNamesAskedFor(kCatalogue);
  // Both the keys and the items of _SPELLSEQUENCE gain the spellskill/ prefix, even "defend".
  for (const char* name :
       {"cellarGate", "EdgeOfTown", "cellarStairs", "cellarDoor", "cellarBell", "cellarNotice", "cellarYes",
        "cellarEnd", "spellskill/cellarBoss", "spellskill/cellarSpell", "spellskill/defend", "chest",
        "stair_down", "cellarExit", "brokenButListed"}) {
    EXPECT_TRUE(Lists(names, name)) << name;
  }
  // Map points, the back key and shell commands are no templates.
  for (const char* not_a_template :
       {"position", "return", "input swipe 1 2 3 4", "press", "find", "地窖", ""}) {
    EXPECT_FALSE(Lists(names, not_a_template)) << not_a_template;
  }
}

TEST(TemplateNames, EveryCheckUsesTheOneThreshold) {
  for (const char* name : {"Inn", "spellskill/defend", "no such template"})
    EXPECT_EQ(TemplateThreshold(name), 0.8);
}
