#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>

namespace tarnell::common {

// The parsed content of a JSON file, or an empty object: silently when the
// file does not exist, with an ERROR record when it cannot be read or parsed.
// Never throws.
nlohmann::ordered_json LoadJson(const std::filesystem::path& path);

}  // namespace tarnell::common
