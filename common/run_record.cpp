/*
 * Fills a run's settings record in two passes over the same rows, the defaults first and then the
 * values found in the settings map.
 */
#include "common/run_record.h"

#include "common/farm_config_fields.h"

namespace tarnell::common {

std::shared_ptr<FarmConfig> MakeFarmConfig(const std::vector<ConfigVar>& rows) {
  auto record = std::make_shared<FarmConfig>();
  for (const ConfigVar& row : rows) SetField(*record, row.key, row.default_value);
  return record;
}

RunRecord BuildRunRecord(const nlohmann::ordered_json& settings, const std::vector<ConfigVar>& rows) {
  RunRecord result{MakeFarmConfig(rows), {}};
  for (const ConfigVar& row : rows) {
    // A row the map lacks keeps its default and is reported unless it is optional_in_file.
    if (settings.is_object() && settings.contains(row.key))
      SetField(*result.record, row.key, settings[row.key]);
    else if (!row.optional_in_file)
      result.missing_keys.push_back(row.key);
  }
  return result;
}

}  // namespace tarnell::common
