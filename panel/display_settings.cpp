/*
 * Assembles the panel's title, introduction and release address from the header's constants, so a
 * changed name or address is edited only there.
 */
#include "panel/display_settings.h"

#include <fmt/format.h>

namespace tarnell::panel {

std::string MakeTitle(const std::string& version) {
  return fmt::format("{} {}自动刷怪 v{} {}", kProjectName, kGameName, version, kAuthorCredit);
}

std::string MakeIntroduction() { return fmt::format("遇到问题? 请访问:\n{} ", kProjectUrl); }

std::string ReleasesUrl() { return std::string(kProjectUrl) + "/releases"; }

}  // namespace tarnell::panel
