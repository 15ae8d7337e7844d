#pragma once
// Whether two texts name the same executable file, by the rule of either
// system, so that both rules are tested on any machine.
#include <string>

namespace tarnell::device {

// Windows compares paths without regard to letter case and takes "/" and "\"
// alike; POSIX compares them as written. Both ignore "." and doubled separators.
enum class PathRule { Windows, Posix };
#ifdef _WIN32
inline constexpr PathRule kSystemPathRule = PathRule::Windows;
#else
inline constexpr PathRule kSystemPathRule = PathRule::Posix;
#endif

bool SamePath(const std::string& a, const std::string& b, PathRule rule);
// Whether `path` lies inside `folder`.
bool PathInside(const std::string& path, const std::string& folder, PathRule rule);
// By `rule`; under this system's rule also the same file reached through a link.
bool SameExecutable(const std::string& a, const std::string& b, PathRule rule = kSystemPathRule);

// The file name after the last separator of either kind, and the folder before it.
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

}  // namespace tarnell::device
