#pragma once
// Where a template name's PNG lives.
#include <filesystem>
#include <optional>
#include <string>

namespace tarnell::vision {

// resources/images/<name>.png under the resource base. When that file does not
// exist, each folder and the file name are looked up ignoring ASCII letter case
// ("Fordraig/Leap" finds fordraig/leap.png); failing that, the exact path.
std::filesystem::path TemplateFile(const std::string& shortPathOfTarget);

struct FoundFile {
  std::filesystem::path path;
  bool exact_case = true;  // every folder and the file name as written
};

// `relative` ("fordraig/Leap.png") under `folder`, each part matched as written
// when the folder holds it so, else ignoring ASCII letter case. The folders are
// listed, so the answer is the same on file systems that ignore case. Absent
// when some part has no match, or `relative` leads out of `folder`.
std::optional<FoundFile> FindIgnoringCase(const std::filesystem::path& folder, const std::string& relative);

}  // namespace tarnell::vision
