/*
 * Fills the tool's struct with the real implementations. Names and settings are callables, so
 * their loading calls run each time the tool invokes them, while the images folder is resolved
 * once, when the struct is built.
 */
#include "panel/template_tool_parts.h"

#include "common/clock.h"
#include "common/config_var_list.h"
#include "common/quest_catalogue.h"
#include "common/resource_path.h"
#include "common/run_record.h"
#include "common/settings_file.h"
#include "device/emulator_control.h"
#include "engine/template_names.h"

namespace tarnell::panel {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;

TemplateToolParts ProductionTemplateToolParts(const std::optional<std::filesystem::path>& config_file) {
  TemplateToolParts parts;
  parts.names = [] { return TemplateNamesAskedFor(LoadQuestCatalogue()); };
  parts.threshold = TemplateThreshold;
  parts.images_folder = ResourcePath("resources/images");
  // Captures the path by value, because this callable outlives the reference parameter.
  parts.settings = [config_file] {
    return BuildRunRecord(LoadConfigFromFile(config_file), CONFIG_VAR_LIST()).record;
  };
  parts.connect = MakeConnector(SystemConnectionEnv(MakeSystemClock()));
  return parts;
}

}  // namespace tarnell::panel
