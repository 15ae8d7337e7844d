#pragma once
// The by-name reads of FarmConfig that only tests make.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/farm_config_fields.h"

namespace tarnell::tests {

template <class T>
nlohmann::ordered_json FieldJson(const T& member) {
  return member;
}

// Absent: null.
template <class T>
nlohmann::ordered_json FieldJson(const std::optional<T>& member) {
  return member ? FieldJson(*member) : nlohmann::ordered_json();
}

// The value of the field called `name`; throws what VisitValueField throws.
inline nlohmann::ordered_json GetField(const common::FarmConfig& config, const std::string& name) {
  nlohmann::ordered_json value;
  common::VisitValueField(config, name,
                          [&](std::string_view, const auto& member) { value = FieldJson(member); });
  return value;
}

// The 46 names in table order.
inline std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  const common::FarmConfig config;
  common::ForEachField(config, [&](std::string_view name, const auto&) { names.emplace_back(name); });
  return names;
}

}  // namespace tarnell::tests
