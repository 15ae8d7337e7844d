#pragma once
// Whether a template's file is in an images folder as the program names it.
#include <filesystem>
#include <string>
#include <vector>

namespace tarnell::vision {

// OtherCase: only a file whose folders or name differ in letter case, which
// the program finds here but which a copy to another file system or a zip
// may not keep apart from its exact name. Unreadable: the file the program
// would read is there but does not decode (empty, cut short, not a PNG).
enum class TemplatePresence { Present, Missing, OtherCase, Unreadable };

// `images_folder` is the folder that holds the PNGs (resources/images). Decodes the file.
TemplatePresence PresenceOf(const std::string& name, const std::filesystem::path& images_folder);

// "存在", "缺失", "大小写不同", "无法读取": the state as the template tool and the console check show it.
const char* PresenceText(TemplatePresence presence);

// A template a run cannot use: missing or unreadable.
struct TemplateProblem {
  std::string name;
  TemplatePresence presence;
};
// The names among `names` whose file is missing or unreadable, in their order.
std::vector<TemplateProblem> TemplateProblems(const std::vector<std::string>& names,
                                              const std::filesystem::path& images_folder);

}  // namespace tarnell::vision
