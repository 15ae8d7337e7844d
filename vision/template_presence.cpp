/*
 * Reports whether template files can be found and decoded under an images folder, one name at a
 * time or as a list of the unusable ones.
 */
#include "vision/template_presence.h"

#include "vision/template_file.h"
#include "vision/template_match.h"

namespace tarnell::vision {

TemplatePresence PresenceOf(const std::string& name, const std::filesystem::path& images_folder) {
  // Looks through the folder listing even when the exact path would open, so a case difference
  // shows up on file systems that ignore case.
  const auto found = FindIgnoringCase(images_folder, name + ".png");
  if (!found) return TemplatePresence::Missing;
  // Tested before the letter case, so a broken file under a differently cased name counts as
  // Unreadable.
  if (!DecodeImageFile(found->path)) return TemplatePresence::Unreadable;
  return found->exact_case ? TemplatePresence::Present : TemplatePresence::OtherCase;
}

std::vector<TemplateProblem> TemplateProblems(const std::vector<std::string>& names,
                                              const std::filesystem::path& images_folder) {
  std::vector<TemplateProblem> problems;
  for (const std::string& name : names) {
    const TemplatePresence presence = PresenceOf(name, images_folder);
    // OtherCase is left out because the lookup still finds such a file. A name given twice is
    // reported twice.
    if (presence == TemplatePresence::Missing || presence == TemplatePresence::Unreadable)
      problems.push_back({name, presence});
  }
  return problems;
}

const char* PresenceText(TemplatePresence presence) {
  switch (presence) {
    case TemplatePresence::Present:
      return "存在";
    case TemplatePresence::Missing:
      return "缺失";
    case TemplatePresence::OtherCase:
      return "大小写不同";
    case TemplatePresence::Unreadable:
      return "无法读取";
  }
  // Reached only by a value outside the enum.
  return "";
}

}  // namespace tarnell::vision
