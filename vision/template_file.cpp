#include "vision/template_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "common/resource_path.h"
#include "common/utf8_path.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

std::optional<fs::path> ChildIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / Utf8Path(name), ec)) return folder / Utf8Path(name);
  const std::string wanted = Lower(name);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (Lower(PathUtf8(it->path().filename())) == wanted) return it->path();
  }
  return std::nullopt;
}
}  // namespace

fs::path TemplateFile(const std::string& shortPathOfTarget) {
  const fs::path exact = ResourcePath("resources/images/" + shortPathOfTarget + ".png");
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  fs::path found = ResourcePath("resources/images");
  const fs::path relative = Utf8Path(shortPathOfTarget + ".png");
  for (const fs::path& part : relative) {
    auto child = ChildIgnoringCase(found, PathUtf8(part));
    if (!child) return exact;
    found = *child;
  }
  return found;
}

}  // namespace tarnell::vision
