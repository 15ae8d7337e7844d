#include <fmt/format.h>

#include "common/log.h"
#include "device/detect/screen_size.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::device;

// Read once, before the first lap: the run goes on either way, since a turned
// capture is still met by the game restart that ScreenShot asks for.
void FarmRun::CheckScreenSize() {
  if (!setting().run.adbdevice) return;
  std::optional<std::string> output;
  try {
    output = device().DeviceShell("wm size");
  } catch (const DeviceError& e) {
    LOG_DEBUG(fmt::format("无法读取模拟器分辨率: {}", e.what()));
    return;
  }
  const auto size = output ? ParseWmSize(*output) : std::nullopt;
  if (!size) {
    LOG_DEBUG("无法读取模拟器分辨率.");
    return;
  }
  if (const auto advice = ScreenAdvice(*size)) LOG_ERROR(*advice);
}

}  // namespace tarnell::engine
