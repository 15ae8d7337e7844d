#include "common/template_literal.h"

#include <set>

namespace tarnell::common {

namespace {
// Built on first use, so registrations from any translation unit find it.
std::set<std::string>& Registry() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

bool RegisterTemplateName(const char* name) {
  Registry().insert(name);
  return true;
}

std::vector<std::string> RegisteredTemplateNames() { return {Registry().begin(), Registry().end()}; }

}  // namespace tarnell::common
