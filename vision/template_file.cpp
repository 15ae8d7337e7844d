/*
 * Turns a template name into the path of its PNG. The exact path is tried first; only when it does
 * not exist are the folders listed, one level per name part, for an entry that differs in letter
 * case.
 */
#include "vision/template_file.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/resource_path.h"
#include "common/template_name.h"
#include "common/utf8_path.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string text) {
  // Works byte by byte; the unsigned char parameter matters because std::tolower is undefined for
  // negative values, which UTF-8 bytes can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// The entry named exactly `name`, else the first whose name differs in case only.
std::optional<FoundFile> ChildIgnoringCase(const fs::path& folder, const std::string& name) {
  const std::string wanted = Lower(name);
  std::optional<FoundFile> other_case;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = PathUtf8(it->path().filename());
    if (entry == name) return FoundFile{it->path(), true};
    // Kept while the loop goes on, because listing order is unspecified and an exact match may
    // still follow. A folder that cannot be opened yields no entries and so no match.
    if (!other_case && Lower(entry) == wanted) other_case = FoundFile{it->path(), false};
  }
  return other_case;
}
}  // namespace

std::optional<FoundFile> FindIgnoringCase(const fs::path& folder, const std::string& relative) {
  if (!IsTemplateNameInside(relative)) return std::nullopt;
  FoundFile found{folder, true};
  for (const fs::path& part : Utf8Path(relative)) {
    auto child = ChildIgnoringCase(found.path, PathUtf8(part));
    if (!child) return std::nullopt;
    // One inexact part makes the whole result inexact: "Fordraig/Leap.png" found as
    // fordraig/leap.png ends with false. The walk never goes back to try a second folder that
    // differs only in case.
    found = {child->path, found.exact_case && child->exact_case};
  }
  return found;
}

fs::path TemplateFile(const std::string& shortPathOfTarget) {
  const fs::path exact = ResourcePath("resources/images/" + shortPathOfTarget + ".png");
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const auto found = FindIgnoringCase(ResourcePath("resources/images"), shortPathOfTarget + ".png");
  return found ? found->path : exact;
}

}  // namespace tarnell::vision
