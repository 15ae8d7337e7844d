#pragma once
// Finding and ending the processes of one emulator install and one adb
// executable by their full paths; other emulators and other tools' adb
// servers are left alone.
#include <cstdint>
#include <string>
#include <vector>

#include "device/executable_path.h"
#include "device/process_table.h"

namespace tarnell::device {

// The ids of the processes running the executable at `path`.
std::vector<std::int64_t> ProcessesAt(const std::vector<ProcessInfo>& processes, const std::string& path,
                                      PathRule rule = kSystemPathRule);
// For an emulator of the MuMu family, the ids of the "MuMuVMMHeadless.exe"
// processes of its install (the folder above the emulator's own); none for
// other emulators.
std::vector<std::int64_t> HeadlessProcessesOf(const std::vector<ProcessInfo>& processes,
                                              const std::string& emulator_path,
                                              PathRule rule = kSystemPathRule);

bool RunsAt(ProcessTable& table, const std::string& path);
// Ends every process at `path`; how many were ended.
int KillProcessesAt(ProcessTable& table, const std::string& path);
// Ends the emulator at `emulator_path` and its install's headless processes;
// how many were ended. A path whose file is no emulator executable of the two
// families ends nothing. Also the after-run action that closes the emulator.
int KillEmulatorAt(ProcessTable& table, const std::string& emulator_path);

}  // namespace tarnell::device
