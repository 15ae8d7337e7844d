#pragma once
// Between the settings file and the panel's variables: which stored values the
// panel can show, and the values a save writes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/config_var_list.h"

namespace tarnell::panel {

// The value the panel starts with for `row`: the stored one, or the row's
// default when the key is missing or holds something the panel's controls
// cannot show (that case is logged). The port becomes text.
nlohmann::ordered_json PanelValueOf(const nlohmann::ordered_json& config, const common::ConfigVar& row);

// The variable's value in the file's form of the row's kind; absent when it
// cannot be read as that kind (an empty or non-numeric whole number).
std::optional<nlohmann::ordered_json> StoredValueOf(const nlohmann::ordered_json& value,
                                                    const common::ConfigVar& row);

}  // namespace tarnell::panel
