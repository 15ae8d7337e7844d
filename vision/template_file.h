#pragma once
// Where a template name's PNG lives.
#include <filesystem>
#include <string>

namespace tarnell::vision {

// resources/images/<name>.png under the resource base. When that file does not
// exist, each folder and the file name are looked up ignoring ASCII letter case
// ("Fordraig/Leap" finds fordraig/leap.png); failing that, the exact path.
std::filesystem::path TemplateFile(const std::string& shortPathOfTarget);

}  // namespace tarnell::vision
