#pragma once
// What the template tool reaches outside itself; tests give their own.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/farm_config.h"
#include "device/device_handle.h"

namespace tarnell::panel {

struct TemplateToolParts {
  // Every template name the program can ask for, in list order.
  std::function<std::vector<std::string>()> names;
  // The acceptance threshold the program's checks use for a name.
  std::function<double(const std::string&)> threshold;
  // Where the program reads its templates (and the tool writes them).
  std::filesystem::path images_folder;
  // The record the connection reads the emulator path and port from.
  std::function<std::shared_ptr<common::FarmConfig>()> settings;
  device::Connector connect;
};

// The program's own: names from its tables and the resource base's quest
// catalogue, its images folder, the settings of `config_file` (config.json
// when absent) and the connection recovery to the real emulator.
TemplateToolParts ProductionTemplateToolParts(const std::optional<std::filesystem::path>& config_file);

}  // namespace tarnell::panel
