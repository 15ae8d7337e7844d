#pragma once
// Where the two emulator families usually install their executables.
#include <string>
#include <vector>

namespace tarnell::device {

// The usual executables' paths on this system (none outside Windows).
std::vector<std::string> UsualEmulatorPaths();
// Those of `paths` that exist as files.
std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths);

}  // namespace tarnell::device
