#include "device/emulator_path_check.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr const char* kChoose = "请在面板中点击\"修改\"(无头模式: 配置文件的_EMUPATH)";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(Utf8Path(path), ignored);
}

}  // namespace

std::string AdbPathBeside(const std::string& emulator_path) {
  std::string adb_path = ReplaceAll(emulator_path, "HD-Player.exe", "HD-Adb.exe");
  adb_path = ReplaceAll(adb_path, "MuMuPlayer.exe", "adb.exe");
  return ReplaceAll(adb_path, "MuMuNxDevice.exe", "adb.exe");
}

std::optional<std::string> EmulatorPathProblem(const std::string& emulator_path) {
  if (emulator_path.empty())
    return fmt::format(
        "未设置模拟器: {}, 选择模拟器的执行文件 (HD-Player.exe, MuMuPlayer.exe或MuMuNxDevice.exe).", kChoose);
  if (!IsFile(emulator_path))
    return fmt::format("模拟器程序不存在: {}. {}, 重新选择模拟器的执行文件.", emulator_path, kChoose);
  const std::string adb_path = AdbPathBeside(emulator_path);
  if (adb_path == emulator_path)
    return fmt::format(
        "{}不是已知的模拟器程序, 找不到它的adb. {}, 选择HD-Player.exe, MuMuPlayer.exe或MuMuNxDevice.exe.",
        emulator_path, kChoose);
  if (!IsFile(adb_path))
    return fmt::format("模拟器旁没有adb程序: {}. 请确认模拟器安装完整, 或{}, 重新选择模拟器.", adb_path,
                       kChoose);
  return std::nullopt;
}

}  // namespace tarnell::device
