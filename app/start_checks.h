#pragma once
// The checks before a run's first lap: what would make a run loop or fail
// whatever it does (no emulator, a template the laps always need, no quest
// to farm) stops the start with one line each of what is wrong and what to
// do; a template only a skill or another quest needs is a warning.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/farm_config.h"

namespace tarnell::app {

struct StartProblems {
  std::vector<std::string> errors;    // the run must not start
  std::vector<std::string> warnings;  // the run starts
};

// `catalogue` is the quest catalogue's content, absent when it cannot be read
// or parsed; `images` the folder of the templates.
StartProblems CheckBeforeStart(const common::FarmConfig& setting,
                               const std::optional<nlohmann::ordered_json>& catalogue,
                               const std::filesystem::path& images);

// The checks on the catalogue and templates under the resource folder, each
// error logged as an ERROR line and each warning as an INFO line; true when
// the run may start.
bool PassStartChecks(const common::FarmConfig& setting);

}  // namespace tarnell::app
