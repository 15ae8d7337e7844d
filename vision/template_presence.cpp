/*
 * Reports whether a template's PNG exists under the name as written, by a case-ignoring search,
 * and gives the display text for each outcome.
 */
#include "vision/template_presence.h"

#include "vision/template_file.h"

namespace tarnell::vision {

TemplatePresence PresenceOf(const std::string& name, const std::filesystem::path& images_folder) {
  const auto found = FindIgnoringCase(images_folder, name + ".png");
  if (!found) return TemplatePresence::Missing;
  // A folder that differs in case is enough for OtherCase.
  return found->exact_case ? TemplatePresence::Present : TemplatePresence::OtherCase;
}

const char* PresenceText(TemplatePresence presence) {
  switch (presence) {
    case TemplatePresence::Present:
      return "存在";
    case TemplatePresence::Missing:
      return "缺失";
    case TemplatePresence::OtherCase:
      return "大小写不同";
  }
  // Reached only with a value outside the enumerators.
  return "";
}

}  // namespace tarnell::vision
