/*
 * Builds a run that talks to a scripted screen and a virtual clock in place of a device, and reads
 * back what it logged, tapped and saved. The working folder is the rig's first member, so it is in
 * place before the run is made and is put back only after the run is gone.
 */
#include "tests/scenario/frame/frame_rig.h"

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "common/user_files_folder.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;

namespace fs = std::filesystem;

WorkFolder::WorkFolder() : previous_(UserFilesFolder()) {
  std::random_device random;
  path_ = fs::temp_directory_path() / ("tarnell-engine-" + std::to_string(random()));
  fs::create_directories(path_);
  SetUserFilesFolder(path_);
}

WorkFolder::~WorkFolder() {
  SetUserFilesFolder(previous_);
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

FrameRig::FrameRig() {
  setting->run.forcestoping = std::make_shared<StopEvent>();
  setting->run.msgqueue = std::make_shared<MessageQueue>();
  setting->run.adbdevice = screen;
  RunEnvironment env{clock, [handle = screen](FarmConfig&) { return handle; }, 7};
  run = std::make_unique<FarmRun>(setting, env);
}

std::vector<std::string> FrameRig::Lines(LogLevel level) const {
  std::vector<std::string> lines;
  for (const LogRecord& record : log.Records()) {
    if (record.level >= level) lines.push_back(record.message);
  }
  return lines;
}

std::vector<std::string> FrameRig::Taps() const {
  std::vector<std::string> taps;
  for (const std::string& command : screen->CommandsStartingWith("input tap "))
    taps.push_back(command.substr(10));
  return taps;
}

std::string FrameRig::KarmaInFile() const {
  std::ifstream file(folder.path() / "config.json");
  if (!file) return "";
  // With exceptions turned off, broken JSON gives a discarded value, which is no object, so the
  // result is "" as for a missing file.
  const auto config = nlohmann::ordered_json::parse(file, nullptr, false);
  return config.is_object() && config.contains("_KARMAADJUST") ? config["_KARMAADJUST"].get<std::string>()
                                                               : "";
}

}  // namespace tarnell::tests
