#pragma once
// The folder of the files the program keeps for its user: config.json, logs/
// (log files and pre-restart screenshots), CHANGES_LOG.md and the debug
// match pictures. It is the
// current directory, as an empty path, so that paths under it read as the
// user sees them ("logs/..."); tests point it at a folder of their own
// instead of changing the process's directory.
#include <filesystem>
#include <string>

namespace tarnell::common {

std::filesystem::path UserFilesFolder();
// Set before the files are first used: at start-up, or by a test.
void SetUserFilesFolder(const std::filesystem::path& folder);
// `relative` under the folder.
std::filesystem::path UserFilePath(const std::filesystem::path& relative);
// A file as messages name it (UTF-8): one under the folder relative to it, as
// the user knows it ("logs/..."), any other as it is.
std::string UserFileName(const std::filesystem::path& file);

}  // namespace tarnell::common
