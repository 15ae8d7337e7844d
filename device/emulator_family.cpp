#include "device/emulator_family.h"

#include "device/executable_path.h"

namespace tarnell::device {

namespace {
struct KnownExecutable {
  const char* name;
  EmulatorFamily family;
};
constexpr KnownExecutable kKnownExecutables[] = {
    {"HD-Player.exe", EmulatorFamily::BlueStacks},
    {"MuMuPlayer.exe", EmulatorFamily::MuMu},
    {"MuMuNxDevice.exe", EmulatorFamily::MuMu},
};
}  // namespace

std::optional<EmulatorFamily> FamilyOf(const std::string& executable) {
  const std::string name = FileNameOf(executable);
  for (const KnownExecutable& known : kKnownExecutables)
    if (SamePath(name, known.name, PathRule::Windows)) return known.family;
  return std::nullopt;
}

}  // namespace tarnell::device
