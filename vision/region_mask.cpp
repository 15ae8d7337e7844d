/*
 * Turns a region list into pixels to match against, in image coordinates until the final shift
 * into the returned part. Both public functions clip the list's rectangles with ClipRect and leave
 * the blanking to Masked, one for the full image and one for the surroundings of the search
 * window. Masked may return a view of the caller's pixels, which ApplyRegionList turns into a copy
 * and MaskedSearchArea passes on.
 */
#include "vision/region_mask.h"

#include <algorithm>
#include <vector>

namespace tarnell::vision {
using namespace tarnell::common;

cv::Rect ClipRect(const Rect& rect, cv::Size size) {
  const auto [x, y, w, h] = rect;
  // Edges are computed in 64 bits so that x + w cannot overflow an int. With x = -10 and w = 50
  // the result starts at 0 and is 40 wide.
  const long long x0 = std::max(0LL, static_cast<long long>(x));
  const long long y0 = std::max(0LL, static_cast<long long>(y));
  const long long x1 = std::min<long long>(size.width, static_cast<long long>(x) + w);
  const long long y1 = std::min<long long>(size.height, static_cast<long long>(y) + h);
  if (x0 >= x1 || y0 >= y1) return {};
  return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0));
}

namespace {
// The part `bounds` of `image` seen through the region list: black outside
// the window and inside the exclusions. Only what is kept is copied.
cv::Mat Masked(const cv::Mat& image, cv::Rect bounds, const RegionList& roi) {
  const cv::Rect window = ClipRect(roi.front(), image.size()) & bounds;
  std::vector<cv::Rect> excluded;
  for (size_t i = 1; i < roi.size(); ++i) {
    const cv::Rect rect = ClipRect(roi[i], image.size()) & bounds;
    if (!rect.empty()) excluded.push_back(rect);
  }
  // Nothing blanked: the pixels themselves, which are only read.
  if (window == bounds && excluded.empty()) return image(bounds);
  cv::Mat kept = cv::Mat::zeros(bounds.size(), image.type());
  if (!window.empty()) image(window).copyTo(kept(window - bounds.tl()));
  // Blanked after the window is copied, so an exclusion wins where the two overlap.
  for (const cv::Rect& rect : excluded) kept(rect - bounds.tl()).setTo(cv::Scalar::all(0));
  return kept;
}
}  // namespace

cv::Mat ApplyRegionList(const cv::Mat& image, const RegionList& roi) {
  if (roi.empty()) return image.clone();
  cv::Mat masked = Masked(image, cv::Rect(cv::Point(0, 0), image.size()), roi);
  // An equal data pointer means Masked returned a view, so it is cloned to keep the caller's image
  // apart from the result.
  return masked.data == image.data ? masked.clone() : masked;
}

MaskedArea MaskedSearchArea(const cv::Mat& image, const RegionList& roi, cv::Size templ) {
  const cv::Rect window = ClipRect(roi.front(), image.size());
  if (window.empty()) return {cv::Mat(), {0, 0}};
  // With a window at x = 100, 50 wide, and a template 20 wide, this spans x 81 to 168: the
  // leftmost placement touching the window starts at 81, the rightmost covers 149 to 168.
  const cv::Rect grown =
      cv::Rect(window.x - templ.width + 1, window.y - templ.height + 1, window.width + 2 * (templ.width - 1),
               window.height + 2 * (templ.height - 1)) &
      cv::Rect(cv::Point(0, 0), image.size());
  return {Masked(image, grown, roi), grown.tl()};
}

}  // namespace tarnell::vision
