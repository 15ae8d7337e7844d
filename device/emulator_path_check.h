#pragma once
// Whether the emulator setting can work at all: a run, or the panel's start
// button, says what to set before anything tries to reach the emulator.
#include <optional>
#include <string>

namespace tarnell::device {

// The emulator's own adb as the emulator's path names it (HD-Player.exe ->
// HD-Adb.exe, MuMuPlayer.exe or MuMuNxDevice.exe -> adb.exe); the path
// itself when its name is none of these.
std::string AdbPathBeside(const std::string& emulator_path);

// One line saying what is wrong with `emulator_path` and what to do; absent
// when the file is there and its adb beside it.
std::optional<std::string> EmulatorPathProblem(const std::string& emulator_path);

}  // namespace tarnell::device
