#pragma once
// BlueStacks' bluestacks.conf: one line per setting, `key="value"`; each
// instance's adb port is `bst.instance.<name>.status.adb_port`.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnell::device {

struct BlueStacksInstance {
  std::string name;
  std::uint16_t port = 0;
};

// The instances with a valid port, in the file's order.
std::vector<BlueStacksInstance> ParseBlueStacksConf(const std::string& text);

// Where bluestacks.conf may lie: the data folder the installer names in the
// registry, the usual data folder (both Windows only) and the folder of each
// BlueStacks executable given.
std::vector<std::filesystem::path> BlueStacksConfPlaces(
    const std::vector<std::string>& bluestacks_executables);

}  // namespace tarnell::device
