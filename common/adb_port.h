#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace tarnell::common {

// _ADBPORT as the decimal text it is used as: the settings file may hold it as
// a number or as a text.
inline std::string AdbPortText(const nlohmann::ordered_json& port) {
  if (port.is_string()) return port.get<std::string>();
  if (port.is_number_integer()) return std::to_string(port.get<long long>());
  return port.dump();
}

}  // namespace tarnell::common
