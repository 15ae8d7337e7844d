/*
 * Turns probe results into an order, a choice and the texts shown for them. Usable is the shared
 * test: Rank builds the sort key of Ranked on it, and BestChoice searches with it.
 */
#include "device/detect/choice.h"

#include <algorithm>

namespace tarnell::device {

namespace {
int Rank(const DetectedDevice& device) {
  if (Usable(device)) return 0;
  return device.probe.answers ? 1 : 2;
}
}  // namespace

bool Usable(const DetectedDevice& device) {
  const ProbeResult& p = device.probe;
  // An unread screen is an empty optional, which never equals the expected size, so it counts as
  // unusable.
  return p.answers && p.screen == kExpectedScreen && p.game_installed;
}

std::string Verdict(const DetectedDevice& device) {
  const ProbeResult& p = device.probe;
  // The order matters: the first obstacle found is the one reported, and the screen is
  // dereferenced only after the test that it exists.
  if (!p.answers) return p.failure;
  if (!p.failure.empty()) return "设备出错: " + p.failure;
  if (!p.screen) return "无法读取分辨率 (wm size)";
  if (const auto advice = ScreenAdvice(*p.screen)) return *advice;
  if (!p.game_installed) return "未安装游戏, 请先在此模拟器中安装游戏";
  return "可用";
}

std::string ScreenText(const ProbeResult& probe) {
  if (!probe.screen) return "-";
  return std::to_string(probe.screen->width) + "x" + std::to_string(probe.screen->height);
}

std::string GameText(const ProbeResult& probe) {
  if (!probe.answers) return "-";
  return probe.game_installed ? "已安装" : "未安装";
}

std::vector<DetectedDevice> Ranked(std::vector<DetectedDevice> devices) {
  // Stable, so BestChoice gives the same device before and after ranking.
  std::stable_sort(devices.begin(), devices.end(),
                   [](const DetectedDevice& a, const DetectedDevice& b) { return Rank(a) < Rank(b); });
  return devices;
}

std::optional<DetectedDevice> BestChoice(const std::vector<DetectedDevice>& devices) {
  const auto usable = std::find_if(devices.begin(), devices.end(), Usable);
  if (usable == devices.end()) return std::nullopt;
  return *usable;
}

}  // namespace tarnell::device
