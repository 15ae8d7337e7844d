#include "common/resource_path.h"

#include <mutex>
#include <system_error>

#include "common/utf8_path.h"

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
std::mutex base_mutex;
fs::path base;

fs::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  fs::path exe = fs::absolute(argv0, ec);
#else
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
#endif
  return exe.parent_path();
}

fs::path FindBase(const fs::path& folder) {
  if (fs::exists(folder / "resources")) return folder;
  if (fs::exists(folder.parent_path() / "resources")) return folder.parent_path();
  return folder;
}
}  // namespace

void InitResourceBase(const char* argv0) { SetResourceBase(FindBase(ExecutableFolder(argv0 ? argv0 : ""))); }

void SetResourceBase(const fs::path& new_base) {
  std::lock_guard lock(base_mutex);
  base = new_base;
}

fs::path ResourceBase() {
  std::lock_guard lock(base_mutex);
  if (base.empty()) base = FindBase(ExecutableFolder(""));
  return base;
}

fs::path ResourcePath(const std::string& relative) { return ResourceBase() / Utf8Path(relative); }

}  // namespace tarnell::common
