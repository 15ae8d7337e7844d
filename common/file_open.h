#pragma once
#include <cstdio>
#include <filesystem>

namespace tarnell::common {

// Opens the file for binary writing, creating or emptying it; nullptr on
// failure (errno says why). The path's text is UTF-8 on every platform.
std::FILE* OpenForWriting(const std::filesystem::path& file);

}  // namespace tarnell::common
