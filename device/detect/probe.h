#pragma once
// Asking one port, through the program's own ADB client, whether a device
// answers there, what screen it has and whether the game is installed.
// Blocks for at most a few seconds per port; needs no event loop.
#include <cstdint>
#include <optional>
#include <string>

#include "device/adb_host_connection.h"
#include "device/detect/screen_size.h"

namespace tarnell::device {

struct ProbeResult {
  bool answers = false;
  std::string serial;
  std::optional<ScreenSize> screen;  // absent when `wm size` gave nothing readable
  bool game_installed = false;
  std::string failure;  // why it does not answer, for the user
};

// Only whether a device answers at 127.0.0.1:port (the server connects to it).
ProbeResult ProbeAnswer(std::uint16_t port, const AdbServerAddress& server = {});
// The answer, then the screen and whether `package` resolves to an activity.
ProbeResult ProbePort(std::uint16_t port, const std::string& package, const AdbServerAddress& server = {});

// Whether the last line of "cmd package resolve-activity --brief" names a component.
bool NamesComponent(const std::string& resolve_output);

}  // namespace tarnell::device
