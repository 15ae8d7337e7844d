#pragma once
// One run of the engine on a scripted screen with a virtual clock, inside a
// temporary working folder (config.json and logs/ land there).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/farm_run.h"
#include "sim/virtual_clock.h"
#include "tests/kit/log_capture.h"
#include "tests/kit/scripted_screen.h"

namespace tarnell::tests {

class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

struct FrameRig {
  FrameRig();

  // Virtual seconds since the rig was made.
  double Elapsed() { return clock->Now() - start; }
  // Messages logged at `level` or above, in order.
  std::vector<std::string> Lines(common::LogLevel level = common::LogLevel::Info) const;
  // The run's taps as "x y", in order.
  std::vector<std::string> Taps() const;
  // _KARMAADJUST as the settings file holds it now; "" when absent.
  std::string KarmaInFile() const;

  WorkFolder folder;
  tests::LogCapture log;
  std::shared_ptr<sim::VirtualClock> clock = std::make_shared<sim::VirtualClock>();
  double start = clock->Now();
  std::shared_ptr<ScriptedScreen> screen = std::make_shared<ScriptedScreen>(clock);
  std::shared_ptr<common::FarmConfig> setting = std::make_shared<common::FarmConfig>();
  std::unique_ptr<engine::FarmRun> run;
};

}  // namespace tarnell::tests
