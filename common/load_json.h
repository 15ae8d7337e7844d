#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace tarnell::common {

// The parsed content of a JSON file, or an empty object: silently when the
// file does not exist, with an ERROR record when it cannot be read or parsed.
// Never throws.
nlohmann::ordered_json LoadJson(const std::filesystem::path& path);
// As LoadJson, with the same records, but absent when the file exists and
// cannot be read or parsed: a caller about to write the file can keep it.
std::optional<nlohmann::ordered_json> TryLoadJson(const std::filesystem::path& path);

}  // namespace tarnell::common
