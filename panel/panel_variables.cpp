/*
 * Keeps JSON values by name and reports changes to watchers. The typed readers look names up
 * without creating them, so an unknown name reads as false or as empty text.
 */
#include "panel/panel_variables.h"

namespace tarnell::panel {

void PanelVariable::Set(nlohmann::ordered_json value) {
  if (value == value_) return;
  value_ = std::move(value);
  for (const Watcher& watcher : watchers_) watcher(value_);
}

bool PanelVariables::Bool(const std::string& name) const {
  const auto it = vars_.find(name);
  return it != vars_.end() && it->second.Get().is_boolean() && it->second.Get().get<bool>();
}

std::string PanelVariables::Text(const std::string& name) const {
  const auto it = vars_.find(name);
  if (it == vars_.end()) return {};
  const nlohmann::ordered_json& value = it->second.Get();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  // The number 5 reads as 5 and a list as its JSON text.
  return value.dump();
}

}  // namespace tarnell::panel
