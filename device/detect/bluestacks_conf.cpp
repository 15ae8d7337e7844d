/*
 * Reads instance names and adb ports out of the text of bluestacks.conf, and separately lists the
 * paths where that file may lie. Neither function opens a file or checks that one exists; the
 * caller joins the two.
 */
#include "device/detect/bluestacks_conf.h"

#include <sstream>

#ifdef _WIN32
#include <QSettings>
#endif

#include "common/utf8_path.h"
#include "device/shell_words.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr std::string_view kPrefix = "bst.instance.";
constexpr std::string_view kSuffix = ".status.adb_port";

// Trailing blanks and the "\r" of a Windows line ending go first, as the closing quote would
// otherwise not be the last character.
std::string Unquoted(std::string value) {
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

std::vector<std::filesystem::path> DataFolders() {
#ifdef _WIN32
  std::vector<std::filesystem::path> folders;
  const QSettings key("HKEY_LOCAL_MACHINE\\SOFTWARE\\BlueStacks_nxt", QSettings::NativeFormat);
  const QString user_defined = key.value("UserDefinedDir").toString();
  if (!user_defined.isEmpty()) folders.push_back(Utf8Path(user_defined.toStdString()));
  folders.push_back("C:/ProgramData/BlueStacks_nxt");
  return folders;
#else
  return {};
#endif
}

}  // namespace

std::vector<BlueStacksInstance> ParseBlueStacksConf(const std::string& text) {
  std::vector<BlueStacksInstance> instances;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // The size test refuses an empty name and a shared dot: "bst.instance.status.adb_port" passes
    // both other tests with 28 characters, but prefix and suffix need 13 + 16 = 29, and the name's
    // length below would wrap around.
    if (!key.starts_with(kPrefix) || !key.ends_with(kSuffix) || key.size() <= kPrefix.size() + kSuffix.size())
      continue;
    const auto port = AdbPortText(Unquoted(line.substr(equals + 1)));
    // One unusable port drops that instance only; the lines after it are still read.
    if (!port) continue;
    instances.push_back({key.substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size()),
                         static_cast<std::uint16_t>(std::stoi(*port))});
  }
  return instances;
}

std::vector<std::filesystem::path> BlueStacksConfPlaces(
    const std::vector<std::string>& bluestacks_executables) {
  // Data folders come before executable folders, and duplicates stay: two executables in one
  // folder give the same path twice.
  std::vector<std::filesystem::path> places;
  for (const auto& folder : DataFolders()) places.push_back(folder / "bluestacks.conf");
  for (const std::string& exe : bluestacks_executables)
    places.push_back(Utf8Path(exe).parent_path() / "bluestacks.conf");
  return places;
}

}  // namespace tarnell::device
