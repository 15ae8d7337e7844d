#pragma once
// Names that come from a release (zip entries, the download address) turned
// into paths that stay inside the folder they are written to. The rules are
// the same on every system, so a name that could leave the folder on Windows
// is refused everywhere.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnell::update {

// One step of a path: not empty, not "." or "..", no separator ('/' or '\')
// and no ':' (a drive letter or a stream name on Windows).
bool IsPlainName(std::string_view step);

// An entry's place below the target: backslashes read as separators; empty,
// "." and ".." steps (leading slashes with them) dropped. Absent when nothing
// is left or a step holds a ':'.
std::optional<std::filesystem::path> SafeEntryPath(const std::string& name);

// True when `place` joined to `target` lies strictly below `target`.
bool StaysInside(const std::filesystem::path& target, const std::filesystem::path& place);

}  // namespace tarnell::update
