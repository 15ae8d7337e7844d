#pragma once
// The panel's working skill list and how it reaches the settings file.
#include <string>
#include <vector>

namespace tarnell::panel {

using SkillNames = std::vector<std::string>;

// Marker that stands alone in the working list while automatic combat is on.
inline constexpr const char* kSystemAutoMarker = "systemAuto";

// ['a', 'b']; the empty list is [].
std::string FormatSkillList(const SkillNames& names);
// Every name of `group` is in `list` (an empty group counts as present).
bool ContainsAll(const SkillNames& list, const SkillNames& group);
// Appends the names of `group` that `list` lacks, in group order.
void AppendMissing(SkillNames& list, const SkillNames& group);
void RemoveAll(SkillNames& list, const SkillNames& group);
// Keeps the first of each repeated name.
void RemoveRepeats(SkillNames& list);
// The names of ALL_SKILLS found in `list`, in ALL_SKILLS order, each once:
// what _SPELLSKILLCONFIG stores.
SkillNames InAllSkillsOrder(const SkillNames& list);

}  // namespace tarnell::panel
