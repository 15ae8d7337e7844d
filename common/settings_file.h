#pragma once
// The settings file config.json in the user's files folder. Writes to it happen one
// at a time across threads, and each replaces the file whole: a new file of
// its own name is written beside it and then renamed over it, so a failed
// save leaves the old content in place.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/user_files_folder.h"

namespace tarnell::common {

inline constexpr const char* kConfigFile = "config.json";

// LoadJson of `path`, or of config.json when absent.
nlohmann::ordered_json LoadConfigFromFile(const std::optional<std::filesystem::path>& path = std::nullopt);

// Writes the map as the whole file: 4-space indent, ": ", non-ASCII as is, no
// final line break. Logs "配置已保存。" and gives true, or logs the error and
// gives false.
bool SaveConfigToFile(const nlohmann::ordered_json& config,
                      const std::filesystem::path& file = UserFilePath(kConfigFile));

// Reads the file anew, sets the one key, saves the whole map; other members
// keep their order. A file that cannot be read or parsed, or holds no JSON
// object, is left as it is (logged). Blocks while another thread writes the file.
void SetOneVarInConfig(const std::string& key, const nlohmann::ordered_json& value,
                       const std::filesystem::path& file = UserFilePath(kConfigFile));

// Moves a file that could not be read out of the way of the next save, to the
// first free name of "config.json.bad", "config.json.bad2", ... beside it, and
// says where (logged). False (logged) when it could not be moved: the caller
// must not save over it.
bool KeepUnreadableConfig(const std::filesystem::path& file = UserFilePath(kConfigFile));

// The exact text SaveConfigToFile writes; throws nlohmann::json::type_error
// for a text that is not UTF-8.
std::string ConfigFileText(const nlohmann::ordered_json& config);

}  // namespace tarnell::common
