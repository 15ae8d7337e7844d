/*
 * Checks names and paths by their text alone, without touching the disk, so links are not
 * resolved. SafeEntryPath builds a relative path step by step, and StaysInside tests a finished
 * one.
 */
#include "update/safe_names.h"

#include <algorithm>

#include "common/utf8_path.h"

namespace tarnell::update {
using namespace tarnell::common;

bool IsPlainName(std::string_view step) {
  return !step.empty() && step != "." && step != ".." && step.find_first_of("/\\:") == std::string_view::npos;
}

std::optional<std::filesystem::path> SafeEntryPath(const std::string& name) {
  std::filesystem::path path;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view step = std::string_view(name).substr(start, end - start);
    // For "/a\..\b" the steps are "", "a", ".." and "b", giving a/b: ".." is dropped, it does not
    // cancel "a".
    start = end + 1;
    if (step.empty() || step == "." || step == "..") continue;
    if (!IsPlainName(step)) return std::nullopt;
    path /= Utf8Path(std::string(step));
  }
  if (path.empty()) return std::nullopt;
  return path;
}

bool StaysInside(const std::filesystem::path& target, const std::filesystem::path& place) {
  const std::filesystem::path base = target.lexically_normal();
  // Target "out" with place "../x" gives "../x", refused for its first step.
  const std::filesystem::path relative = (target / place).lexically_normal().lexically_relative(base);
  return !relative.empty() && relative != "." && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace tarnell::update
