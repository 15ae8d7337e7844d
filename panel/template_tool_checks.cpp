/*
 * Maps template names to files, scores a template file against a captured frame, and cuts new
 * templates out of a frame. Expected failures come back as an absent value or false, so a caller
 * needs no handler for them.
 */
#include "panel/template_tool_checks.h"

#include <system_error>

#include "common/png_codec.h"
#include "common/template_name.h"
#include "common/utf8_path.h"
#include "vision/screen_match.h"
#include "vision/template_cache.h"
#include "vision/template_file.h"

namespace tarnell::panel {
using namespace tarnell::common;
using namespace tarnell::vision;

std::optional<std::filesystem::path> TemplatePath(const std::filesystem::path& images_folder,
                                                  const std::string& name) {
  if (!IsTemplateNameInside(name)) return std::nullopt;
  return images_folder / Utf8Path(name + ".png");
}

std::optional<std::filesystem::path> TemplateFileIn(const std::filesystem::path& images_folder,
                                                    const std::string& name) {
  // May return a path whose letter case differs from the name, unlike TemplatePath, which builds
  // the path without looking at the disk.
  const std::optional<FoundFile> found = FindIgnoringCase(images_folder, name + ".png");
  if (!found) return std::nullopt;
  return found->path;
}

std::optional<TemplateScore> ScoreTemplate(const cv::Mat& frame, const std::filesystem::path& file) {
  const auto templ = LoadCachedTemplate(file);
  // Matching slides the template inside the frame, so it must not be larger in either direction;
  // an equal size leaves one placement.
  if (!templ || frame.empty() || templ->image.cols > frame.cols || templ->image.rows > frame.rows)
    return std::nullopt;
  MatchScore best;
  try {
    best = MatchOnScreen(frame, *templ, std::nullopt);
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
  const cv::Size size = templ->image.size();
  // A 51 x 40 template found at (100, 200) has its centre at (125, 220).
  return TemplateScore{best.score, cv::Rect(best.loc, size),
                       Position{best.loc.x + size.width / 2, best.loc.y + size.height / 2}};
}

bool SaveTemplateCrop(const cv::Mat& frame, const cv::Rect& area, const std::filesystem::path& file) {
  // An area from x = -10 with width 50 keeps only x = 0 to 39.
  const cv::Rect inside = area & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  if (ec) return false;
  return WritePng(file, frame(inside).clone());
}

}  // namespace tarnell::panel
