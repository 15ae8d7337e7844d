#pragma once
// By-name access to the 37 fields of FarmConfig under their settings names
// ("_FARMTARGET", "_MAXRETRYLIMIT", "LAST_VERSION"...), through one table.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/farm_config.h"

namespace tarnell::common {

// A field name the record (or a quest) does not have.
struct AttributeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool HasField(const FarmConfig& config, const std::string& name);
// Throws AttributeError "FarmConfig对象没有属性'{name}'" for an unknown name,
// std::invalid_argument for a reference field (stop event, callback, queue,
// device), which has no JSON value.
nlohmann::ordered_json GetField(const FarmConfig& config, const std::string& name);
// As GetField; a value of the wrong JSON kind throws std::invalid_argument
// naming the field, and leaves the record unchanged.
void SetField(FarmConfig& config, const std::string& name, const nlohmann::ordered_json& value);

// The 37 names in table order.
std::vector<std::string> FieldNames();

}  // namespace tarnell::common
