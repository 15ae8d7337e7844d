/*
 * Looks the pid up in a process list taken earlier and settles the emulator by path alone.
 */
#include "device/detect/port_listener_emulator.h"

#include <algorithm>

#include "device/emulator_family.h"

namespace tarnell::device {

std::optional<std::string> EmulatorOfListener(std::int64_t pid, const std::vector<ProcessInfo>& processes,
                                              const std::vector<std::string>& emulators, PathRule rule) {
  const auto listener =
      std::find_if(processes.begin(), processes.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
  // A process started after the list was taken is not in it.
  if (listener == processes.end()) return std::nullopt;
  if (FamilyOf(listener->path)) return listener->path;
  if (!SamePath(FileNameOf(listener->path), "MuMuVMMHeadless.exe", PathRule::Windows)) return std::nullopt;
  for (const std::string& exe : emulators) {
    // Two steps up leave the executable's own folder: "X/shell/MuMuPlayer.exe" gives "X", so a VM
    // process elsewhere under X still matches.
    if (FamilyOf(exe) == EmulatorFamily::MuMu && PathInside(listener->path, FolderOf(FolderOf(exe)), rule))
      return exe;
  }
  return std::nullopt;
}

}  // namespace tarnell::device
