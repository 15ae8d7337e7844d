#pragma once
// Read-only resources (catalogue, templates) live under one base folder.
#include <filesystem>
#include <string>

namespace tarnell::common {

// The base: the folder beside the executable that holds resources/, else its
// parent; tests may point it elsewhere with SetResourceBase.
std::filesystem::path ResourceBase();
void SetResourceBase(const std::filesystem::path& base);
// Called once by main: the base beside the program's own file, found from the
// system (argv[0] only when the system cannot say where the program is).
void InitResourceBase(const char* argv0);

std::filesystem::path ResourcePath(const std::string& relative);

}  // namespace tarnell::common
