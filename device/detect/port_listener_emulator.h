#pragma once
// Which emulator answers at a port, from the process that listens there.
// Pure: the listener and the process list are found elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/executable_path.h"
#include "device/process_table.h"

namespace tarnell::device {

// The listener itself when it is an emulator executable of the two families;
// for MuMu's VM process ("MuMuVMMHeadless.exe") the MuMu executable among
// `emulators` whose install holds it; absent otherwise.
std::optional<std::string> EmulatorOfListener(std::int64_t pid, const std::vector<ProcessInfo>& processes,
                                              const std::vector<std::string>& emulators,
                                              PathRule rule = kSystemPathRule);

}  // namespace tarnell::device
