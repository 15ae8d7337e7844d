#pragma once
// Whether a template's file is in an images folder as the program names it.
#include <filesystem>
#include <string>

namespace tarnell::vision {

// OtherCase: only a file whose folders or name differ in letter case, which
// the program finds here but which a copy to another file system or a zip
// may not keep apart from its exact name.
enum class TemplatePresence { Present, Missing, OtherCase };

// `images_folder` is the folder that holds the PNGs (resources/images).
TemplatePresence PresenceOf(const std::string& name, const std::filesystem::path& images_folder);

// "存在", "缺失", "大小写不同": the state as the template tool and the console check show it.
const char* PresenceText(TemplatePresence presence);

}  // namespace tarnell::vision
