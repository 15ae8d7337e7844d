#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/json_text.h"

namespace tarnell::common {

// The parsed content of a JSON file within `limits`; an empty object when the
// file does not exist. Throws JsonTextError when it does not parse (or is too
// large or deep) and std::runtime_error when it cannot be read, each naming
// the file and the fault.
nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& path, const JsonLimits& limits);

// ReadJsonFile, or an empty object: silently when the file does not exist,
// with an ERROR record when it cannot be read or parsed. Never throws.
nlohmann::ordered_json LoadJson(const std::filesystem::path& path,
                                const JsonLimits& limits = kSettingsJsonLimits);
// As LoadJson, with the same records, but absent when the file exists and
// cannot be read or parsed: a caller about to write the file can keep it.
std::optional<nlohmann::ordered_json> TryLoadJson(const std::filesystem::path& path,
                                                  const JsonLimits& limits = kSettingsJsonLimits);

}  // namespace tarnell::common
