/*
 * Reads a size out of `wm size` output and words the advice for a screen that differs from
 * kExpectedScreen.
 */
#include "device/detect/screen_size.h"

#include <fmt/format.h>

#include <regex>

namespace tarnell::device {

std::optional<ScreenSize> ParseWmSize(const std::string& output) {
  // At most five digits per number keep std::stoi within int, 99999 being the largest.
  static const std::regex line(R"((Physical|Override) size: *(\d{1,5})x(\d{1,5}))");
  std::optional<ScreenSize> physical, override_size;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
       ++it) {
    const ScreenSize size{std::stoi((*it)[2]), std::stoi((*it)[3])};
    ((*it)[1] == "Override" ? override_size : physical) = size;
  }
  // Physical 1080x1920 with override 900x1600 gives 900x1600, whichever line comes first.
  return override_size ? override_size : physical;
}

std::optional<std::string> ScreenAdvice(const ScreenSize& size) {
  if (size == kExpectedScreen) return std::nullopt;
  // 1600x900 counts as turned; 1080x1920 does not and gets the width and height hint.
  const bool turned = size.width == kExpectedScreen.height && size.height == kExpectedScreen.width;
  return fmt::format("模拟器分辨率为{}x{}, 请在模拟器设置中改为900x1600竖屏{}", size.width, size.height,
                     turned ? " (当前为横屏)." : " (宽900, 高1600).");
}

}  // namespace tarnell::device
