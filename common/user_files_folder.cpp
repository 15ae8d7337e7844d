/*
 * Holds one process-wide folder behind a mutex and builds or shortens paths against it; getters
 * hand out copies, so nothing refers to the folder outside the lock.
 */
#include "common/user_files_folder.h"

#include <mutex>

#include "common/utf8_path.h"

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
std::mutex folder_mutex;
fs::path folder;
}  // namespace

fs::path UserFilesFolder() {
  std::lock_guard lock(folder_mutex);
  return folder;
}

void SetUserFilesFolder(const fs::path& new_folder) {
  std::lock_guard lock(folder_mutex);
  folder = new_folder;
}

fs::path UserFilePath(const fs::path& relative) { return UserFilesFolder() / relative; }

std::string UserFileName(const fs::path& file) {
  const fs::path base = UserFilesFolder();
  if (base.empty()) return PathUtf8(file);
  const fs::path relative = file.lexically_relative(base);
  // Empty means no relative form exists, as with different roots; a leading ".." means the file
  // lies outside.
  if (relative.empty() || *relative.begin() == "..") return PathUtf8(file);
  return PathUtf8(relative);
}

}  // namespace tarnell::common
