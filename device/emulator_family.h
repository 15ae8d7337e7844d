#pragma once
// The two emulator families the program knows, by their executables' names.
#include <optional>
#include <string>

namespace tarnell::device {

enum class EmulatorFamily { BlueStacks, MuMu };

// The family of an emulator executable by its file name (any letter case);
// absent for every other program.
std::optional<EmulatorFamily> FamilyOf(const std::string& executable);

}  // namespace tarnell::device
