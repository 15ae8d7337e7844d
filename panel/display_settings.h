#pragma once
// Display settings of the panel: the project's addresses and the texts of the
// title and the help text.
#include <string>

namespace tarnell::panel {

inline constexpr const char* kProjectName = "Tarnell";
inline constexpr const char* kProjectUrl = "https://github.com/tarnell-farm/tarnell";
inline constexpr const char* kGameName = "迷宫";
inline constexpr const char* kAuthorCredit = "by Tarnell开发组";

// "Tarnell 迷宫自动刷怪 v1.7.13 by ..."
std::string MakeTitle(const std::string& version);
// Two lines, the project's address in the second; also the marker of "no lap
// summary since start-up".
std::string MakeIntroduction();
// The project's releases page.
std::string ReleasesUrl();

}  // namespace tarnell::panel
