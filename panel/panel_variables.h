#pragma once
// Observable panel variables, named as the settings table names them. A
// control bound to one shows its value and writes edits back; watchers run on
// every change, whoever makes it.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarnell::panel {

class PanelVariable {
 public:
  using Watcher = std::function<void(const nlohmann::ordered_json&)>;

  const nlohmann::ordered_json& Get() const { return value_; }
  // Watchers run only when the value actually changes, so a control that
  // writes back what it was just told to show does not loop.
  void Set(nlohmann::ordered_json value);
  void Watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }

 private:
  nlohmann::ordered_json value_;
  std::vector<Watcher> watchers_;
};

class PanelVariables {
 public:
  // Creates the variable on first use; references stay valid for the store's life.
  PanelVariable& operator[](const std::string& name) { return vars_[name]; }
  bool Has(const std::string& name) const { return vars_.count(name) > 0; }

  bool Bool(const std::string& name) const;
  std::string Text(const std::string& name) const;

 private:
  std::map<std::string, PanelVariable> vars_;
};

}  // namespace tarnell::panel
