#include "common/resource_path.h"

#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "common/utf8_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
std::mutex base_mutex;
fs::path base;

// The running program's own file, whatever it was started as: argv[0] names
// no folder when the program came through PATH, and on Windows it is in the
// ANSI code page, which cannot hold every folder name. Absent when the
// system does not say.
std::optional<fs::path> ProgramFile() {
#ifdef _WIN32
  // A path longer than the buffer comes back cut to its size: try a larger one.
  constexpr std::size_t kLongestPath = 32768;
  for (std::wstring buffer(MAX_PATH, L'\0'); buffer.size() <= 2 * kLongestPath;
       buffer.resize(2 * buffer.size())) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return fs::path(buffer.substr(0, length));
  }
  return std::nullopt;
#else
  std::error_code ec;
  fs::path file = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return file;
#endif
}

fs::path ExecutableFolder(const char* argv0) {
  if (const std::optional<fs::path> file = ProgramFile()) return file->parent_path();
  std::error_code ec;
  return fs::absolute(argv0, ec).parent_path();
}

// A folder the program may not look into counts as one without resources,
// so the start says what is missing instead of ending on the exception.
fs::path FindBase(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder / "resources", ec)) return folder;
  if (fs::exists(folder.parent_path() / "resources", ec)) return folder.parent_path();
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
