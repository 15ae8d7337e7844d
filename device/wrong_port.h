#pragma once
// A refused connect while the emulator runs means the port is wrong: starting
// the emulator again would not help.
#include <string>

#include "device/emulator_control.h"

namespace tarnell::device {

// True when a process runs at _EMUPATH. The first time in a run it logs that
// the emulator runs but `port` does not answer, with the ports that do.
bool EmulatorRunsButPortIsWrong(const FarmConfig& setting, const ConnectionEnv& env, const std::string& port);

}  // namespace tarnell::device
