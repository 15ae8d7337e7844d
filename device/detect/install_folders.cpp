/*
 * Gives the fixed install paths to look at and filters paths down to real files, so emulators that
 * are not running can be found too.
 */
#include "device/detect/install_folders.h"

#include <filesystem>

#include "common/utf8_path.h"

namespace tarnell::device {
using namespace tarnell::common;

std::vector<std::string> UsualEmulatorPaths() {
#ifdef _WIN32
  return {
      "C:/Program Files/BlueStacks_nxt/HD-Player.exe",
      "C:/Program Files/Netease/MuMuPlayer-12.0/shell/MuMuPlayer.exe",
      "C:/Program Files/Netease/MuMu Player 12/shell/MuMuPlayer.exe",
      "C:/Program Files/Netease/MuMu Player 12/nx_device/12.0/shell/MuMuNxDevice.exe",
  };
#else
  return {};
#endif
}

std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    std::error_code ignored;
    // The error_code form gives false where the other would throw, so a path that cannot be
    // examined is left out.
    if (std::filesystem::is_regular_file(Utf8Path(path), ignored)) existing.push_back(path);
  }
  return existing;
}

}  // namespace tarnell::device
