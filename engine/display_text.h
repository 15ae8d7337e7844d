#pragma once
// JSON values as the log lines print them: a name bare, a list of names as
// ['Inn', 'dungFlag'], numbers as 1 or 1.5, null as None.
#include <string>

#include <nlohmann/json.hpp>

namespace tarnell::engine {

std::string DisplayText(const nlohmann::ordered_json& value);

}  // namespace tarnell::engine
