/*
 * Decides whether a template name stays inside its folder by its text alone, without touching the
 * file system.
 */
#include "common/template_name.h"

#include <stdexcept>

namespace tarnell::common {

bool IsTemplateNameInside(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  // "a//b" gives "a", then an empty part, and fails; so do "", "/a" and "a/".
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

const std::string& CheckedTemplateName(const std::string& name) {
  if (!IsTemplateNameInside(name))
    throw std::invalid_argument("模板名\"" + name + "\"指向resources/images之外");
  return name;
}

}  // namespace tarnell::common
