/*
 * Looks for emulator devices, prints them as an aligned table with a recommendation, and turns the
 * result into an exit status. RunDetect passes the port from the settings file, if there is one,
 * to the search and hands the devices found to FormatDetection. The text is built apart from the
 * search, so it depends on the device list alone.
 */
#include "app/detect_command.h"

#include <fmt/format.h>

#include "common/load_json.h"
#include "common/settings_file.h"
#include "common/user_files_folder.h"
#include "device/detect/detection.h"
#include "device/shell_words.h"
#include "engine/game_package.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::device;

namespace {

// Columns line up on a console where a Chinese character takes two cells.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The first byte of a UTF-8 character tells its length, so `text` must be valid UTF-8. "端口" is
    // six bytes, read as two steps of three, and gives a width of 4, the same as "7555".
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    width += bytes >= 3 ? 2 : 1;
    i += bytes;
  }
  return width;
}

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  // The comparison comes before the subtraction because the sizes are unsigned and would wrap for
  // a text wider than its column. At width 6, "端口" gets 2 spaces of padding and then the 2 that
  // separate columns.
  return text + std::string(shown < width ? width - shown : 0, ' ') + "  ";
}

std::optional<std::uint16_t> ConfiguredPort() {
  const auto stored = TryLoadJson(UserFilePath(kConfigFile));
  // The key is tested first because operator[] on a non-const object would add a missing one as
  // null.
  if (!stored || !stored->is_object() || !stored->contains("_ADBPORT")) return std::nullopt;
  const auto port = AdbPortText((*stored)["_ADBPORT"]);
  if (!port) return std::nullopt;
  // Needs a decimal number up to 65535: the cast keeps 16 bits, so 65536 would become 0.
  return static_cast<std::uint16_t>(std::stoi(*port));
}

}  // namespace

std::string FormatDetection(const std::vector<DetectedDevice>& devices) {
  std::string text;
  std::vector<std::string> silent;
  const std::vector<std::string> head = {"端口", "来源", "分辨率", "游戏", "状态", "模拟器"};
  std::vector<std::vector<std::string>> rows;
  for (const DetectedDevice& d : devices) {
    // A port that does not answer gets no row; its number goes to a line below the table.
    if (!d.probe.answers) {
      silent.push_back(std::to_string(d.candidate.port));
      continue;
    }
    // The cells must follow the order and number of `head`, as the widths are worked out by column
    // index.
    rows.push_back({std::to_string(d.candidate.port), d.candidate.source, ScreenText(d.probe),
                    GameText(d.probe), Verdict(d),
                    d.candidate.emulator.empty() ? "-" : d.candidate.emulator});
  }
  if (rows.empty()) {
    text += "未找到有应答的模拟器设备.\n";
  } else {
    std::vector<std::size_t> widths(head.size());
    for (std::size_t c = 0; c < head.size(); ++c) {
      widths[c] = DisplayWidth(head[c]);
      for (const auto& row : rows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    const auto line = [&](const std::vector<std::string>& cells) {
      std::string l;
      // The last cell is left unpadded, so lines do not end in filler spaces.
      for (std::size_t c = 0; c + 1 < cells.size(); ++c) l += Padded(cells[c], widths[c]);
      return l + cells.back() + "\n";
    };
    text += line(head);
    for (const auto& row : rows) text += line(row);
  }
  if (!silent.empty()) text += fmt::format("未应答的端口: {}\n", fmt::join(silent, ", "));
  if (const auto best = BestChoice(devices)) {
    text += fmt::format("推荐: 端口{}{}. 在面板中点\"自动检测\"可选择并保存.\n", best->candidate.port,
                        best->candidate.emulator.empty() ? "" : ", 模拟器" + best->candidate.emulator);
  } else {
    text += "没有可用的设备: 请启动模拟器, 开启其adb调试, 按上面的状态修改设置后再检测.\n";
  }
  return text;
}

int RunDetect(std::ostream& out) {
  const auto devices = DetectDevices(SystemDetectEnv(), engine::kGamePackage, ConfiguredPort());
  out << FormatDetection(devices) << std::flush;
  // The same BestChoice picks the recommendation in the text, so status 0 goes with a recommended
  // device.
  return BestChoice(devices) ? 0 : 1;
}

}  // namespace tarnell::app
