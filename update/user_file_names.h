#pragma once
// The names in the program's folder that belong to its user or to the update
// itself (settings, lap history, logs and dumps, the restart scripts, the
// temporary update folder): a release never installs them. A name matches on
// the first step of an entry's path, without regard to case, since Windows
// folders ignore it.
#include <string>
#include <string_view>
#include <vector>

namespace tarnell::update {

// A name, or with a trailing '*' every name that begins so.
const std::vector<std::string>& UserFilePatterns();

// True when `first_step` matches one of the patterns.
bool IsUserFileName(std::string_view first_step);

}  // namespace tarnell::update
