#pragma once
// Read-only resources (catalogue, templates) live under one base folder.
#include <filesystem>
#include <string>

namespace tarnell::common {

// The base: the folder beside the executable that holds resources/, else its
// parent; tests may point it elsewhere with SetResourceBase.
std::filesystem::path ResourceBase();
void SetResourceBase(const std::filesystem::path& base);
// Called once by main with argv[0] so the base can be found without Qt.
void InitResourceBase(const char* argv0);

std::filesystem::path ResourcePath(const std::string& relative);

}  // namespace tarnell::common
