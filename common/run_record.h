#pragma once
// A run's settings record built from a loaded settings map.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/config_var_list.h"
#include "common/farm_config.h"

namespace tarnell::common {

struct RunRecord {
  std::shared_ptr<FarmConfig> record;
  // Keys of `rows` the map lacks, in table order; their fields keep the defaults.
  std::vector<std::string> missing_keys;
};

// A fresh record (class defaults, row 1 from the catalogue) with every row's
// value copied from `settings` by name. A value of the wrong kind throws
// std::invalid_argument naming the field. A map that is not an object lacks every key.
RunRecord BuildRunRecord(const nlohmann::ordered_json& settings, const std::vector<ConfigVar>& rows);

// A new record with the defaults of `rows`.
std::shared_ptr<FarmConfig> MakeFarmConfig(const std::vector<ConfigVar>& rows);

}  // namespace tarnell::common
