/*
 * Finds a template on a screen capture and returns the centre of its best match. CheckIf loads the
 * template through the cache, tests that the two images can be compared, takes the best score and
 * location, and applies the threshold last. Exceptions thrown while matching or writing the images
 * end as log lines and an absent result. WrapImage stands apart and scales the colour channels of
 * an image.
 */
#include "vision/template_match.h"

#include <fmt/format.h>

#include <array>
#include <opencv2/imgproc.hpp>

#include "common/log.h"
#include "common/png_codec.h"
#include "common/user_files_folder.h"
#include "vision/best_match.h"
#include "vision/region_mask.h"
#include "vision/result_cache.h"
#include "vision/template_cache.h"

namespace tarnell::vision {
using namespace tarnell::common;

namespace {
void LogMatchError(const std::string& text) {
  LOG_ERROR(text);
  LOG_INFO(text);
}

// Makes OpenCV state, in its own words, why these inputs cannot be matched.
void RaiseMatchError(const cv::Mat& image, const cv::Mat& templ) {
  cv::Mat result;
  cv::matchTemplate(image, templ, result, cv::TM_CCOEFF_NORMED);
}

// A template exactly as large as the image passes: it has one possible position.
bool Matchable(const cv::Mat& image, const cv::Mat& templ) {
  return !image.empty() && !templ.empty() && image.type() == CV_8UC3 && templ.type() == CV_8UC3 &&
         templ.cols <= image.cols && templ.rows <= image.rows;
}

void WriteMatchImages(const cv::Mat& screen, const std::optional<RegionList>& roi, const cv::Mat& templ,
                      cv::Point loc) {
  const cv::Mat searched = roi && !roi->empty() ? ApplyRegionList(screen, *roi) : screen;
  WritePng(UserFilePath("origin.png"), searched);
  // Assigning a cv::Mat shares its pixels, so without the clone the rectangle would be painted
  // into the caller's frame when no region list is given.
  cv::Mat drawn = searched.clone();
  cv::rectangle(drawn, cv::Rect(loc, templ.size()), cv::Scalar(0, 255, 0), 2);
  WritePng(UserFilePath("matched.png"), drawn);
}
}  // namespace

std::optional<cv::Mat> LoadTemplateImage(const std::string& shortPathOfTarget) {
  auto cached = LoadTemplate(shortPathOfTarget);
  if (!cached) return std::nullopt;
  // A copy: the cached image is shared by every later check.
  return cached->image.clone();
}

std::optional<Position> CheckIf(const cv::Mat& screenImage, const std::string& shortPathOfTarget,
                                const std::optional<RegionList>& roi, bool outputMatchResult) {
  // The frame a reconnect gives is empty; its caller says so once, not each check.
  if (screenImage.empty()) return std::nullopt;
  const auto templ = LoadTemplate(shortPathOfTarget);
  MatchScore best;
  try {
    // A template that failed to load becomes an empty image, which Matchable refuses. Its size 0x0
    // is not larger than the frame, so it takes the RaiseMatchError path.
    const cv::Mat templ_image = templ ? templ->image : cv::Mat();
    // OpenCV would match a template larger than the frame the other way round, without a word.
    const bool larger = templ_image.cols > screenImage.cols || templ_image.rows > screenImage.rows;
    if (!Matchable(screenImage, templ_image)) {
      // Normally throws, and the cv::Exception handler below logs OpenCV's text. The lines after
      // it serve the larger template and inputs OpenCV raises nothing for.
      if (!larger) RaiseMatchError(screenImage, templ_image);
      LogMatchError(larger
                        ? fmt::format("图片无法匹配: 模板{}({}x{})大于画面({}x{})", shortPathOfTarget,
                                      templ_image.cols, templ_image.rows, screenImage.cols, screenImage.rows)
                        : fmt::format("图片无法匹配: {}", shortPathOfTarget));
      LOG_INFO("cv2异常.");
      return std::nullopt;
    }
    best = RememberedMatchOnScreen(screenImage, templ, roi);
    // Runs before the threshold test, so a match that is then rejected is drawn too.
    if (outputMatchResult) WriteMatchImages(screenImage, roi, templ_image, best.loc);
  } catch (const cv::Exception& e) {
    LogMatchError(fmt::format("{}: {}", shortPathOfTarget, e.what()));
    LOG_INFO("cv2异常.");
    return std::nullopt;
  } catch (const std::exception& e) {
    // Has to follow the cv::Exception handler: that class derives from std::exception, and in the
    // other order the template's name would be missing from the message.
    LogMatchError(e.what());
    return std::nullopt;
  }
  const double score = best.score;
  LOG_DEBUG(fmt::format("搜索到疑似{}, 匹配程度:{:.2f}%", shortPathOfTarget, score * 100));
  if (score < kMatchThreshold) {
    LOG_DEBUG("匹配程度不足阈值.");
    return std::nullopt;
  }
  // Only a warning: a score of 0.85 is logged here and still returns a position, as does exactly
  // 0.8.
  if (score <= 0.9) {
    LOG_DEBUG(
        fmt::format("警告: {}的匹配程度超过了{:.0f}%但不足90%", shortPathOfTarget, kMatchThreshold * 100));
  }
  // templ cannot be null here, since a missing template has already returned. A 31x20 template
  // found at (100, 50) gives (115, 60).
  return Position{best.loc.x + templ->image.cols / 2, best.loc.y + templ->image.rows / 2};
}

cv::Mat WrapImage(const cv::Mat& image, double r, double g, double b) {
  if (image.empty()) return {};
  CV_Assert(image.depth() == CV_8U && image.channels() == 3);
  // Every 8-bit value maps through one table per channel: exact and cheap.
  const std::array<double, 3> factors{b, g, r};
  cv::Mat table(1, 256, CV_8UC3);
  for (int v = 0; v < 256; ++v) {
    for (int c = 0; c < 3; ++c) {
      // Clipped before the cast, which would be undefined for a double out of uchar's range. With
      // factor 1.5, 200 gives 300 and is stored as 255; with 0.5, 101 gives 50.5 and is stored as
      // 50.
      const double scaled = std::min(255.0, std::max(0.0, v * factors[c]));
      table.at<cv::Vec3b>(0, v)[c] = static_cast<uchar>(scaled);
    }
  }
  cv::Mat filtered;
  cv::LUT(image, table, filtered);
  return filtered;
}

}  // namespace tarnell::vision
