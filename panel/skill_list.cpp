/*
 * Treats a vector of names as an ordered set. Most helpers rest on one linear search and edit the
 * list in place, while the stored form is built as a new list.
 */
#include "panel/skill_list.h"

#include <algorithm>
#include <unordered_set>

#include "common/skills.h"

namespace tarnell::panel {
using namespace tarnell::common;

namespace {

bool Has(const SkillNames& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::string FormatSkillList(const SkillNames& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += "'" + names[i] + "'";
  }
  return text + "]";
}

bool ContainsAll(const SkillNames& list, const SkillNames& group) {
  return std::all_of(group.begin(), group.end(), [&](const std::string& name) { return Has(list, name); });
}

void AppendMissing(SkillNames& list, const SkillNames& group) {
  for (const std::string& name : group) {
    // The search sees names appended earlier in this loop, so a name repeated in the group is
    // added once.
    if (!Has(list, name)) list.push_back(name);
  }
}

void RemoveAll(SkillNames& list, const SkillNames& group) {
  std::erase_if(list, [&](const std::string& name) { return Has(group, name); });
}

void RemoveRepeats(SkillNames& list) {
  std::unordered_set<std::string> seen;
  // The insert reports false for a name already seen, so [a, b, a] becomes [a, b].
  std::erase_if(list, [&](const std::string& name) { return !seen.insert(name).second; });
}

SkillNames InAllSkillsOrder(const SkillNames& list) {
  SkillNames stored;
  // Walking ALL_SKILLS instead of the list drops names it does not hold.
  for (const std::string& name : ALL_SKILLS) {
    if (Has(list, name)) stored.push_back(name);
  }
  return stored;
}

}  // namespace tarnell::panel
