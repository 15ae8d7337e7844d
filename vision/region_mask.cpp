#include "vision/region_mask.h"

#include <algorithm>

namespace tarnell::vision {
using namespace tarnell::common;

cv::Rect ClipRect(const Rect& rect, cv::Size size) {
  const auto [x, y, w, h] = rect;
  const long long x0 = std::max(0LL, static_cast<long long>(x));
  const long long y0 = std::max(0LL, static_cast<long long>(y));
  const long long x1 = std::min<long long>(size.width, static_cast<long long>(x) + w);
  const long long y1 = std::min<long long>(size.height, static_cast<long long>(y) + h);
  if (x0 >= x1 || y0 >= y1) return {};
  return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0));
}

namespace {
// Blanks, in `area` (placed at `offset` in the image), everything outside the
// window and inside the exclusions.
void Mask(cv::Mat& area, cv::Point offset, cv::Size image_size, const RegionList& roi) {
  const cv::Rect bounds(offset, area.size());
  const cv::Rect window = ClipRect(roi.front(), image_size) & bounds;
  cv::Mat kept = cv::Mat::zeros(area.size(), area.type());
  if (!window.empty()) area(window - offset).copyTo(kept(window - offset));
  for (size_t i = 1; i < roi.size(); ++i) {
    const cv::Rect excluded = ClipRect(roi[i], image_size) & bounds;
    if (!excluded.empty()) kept(excluded - offset).setTo(cv::Scalar::all(0));
  }
  area = kept;
}
}  // namespace

cv::Mat ApplyRegionList(const cv::Mat& image, const RegionList& roi) {
  cv::Mat copy = image.clone();
  if (!roi.empty()) Mask(copy, {0, 0}, image.size(), roi);
  return copy;
}

MaskedArea MaskedSearchArea(const cv::Mat& image, const RegionList& roi, cv::Size templ) {
  const cv::Rect window = ClipRect(roi.front(), image.size());
  if (window.empty()) return {cv::Mat(), {0, 0}};
  const cv::Rect grown =
      cv::Rect(window.x - templ.width + 1, window.y - templ.height + 1, window.width + 2 * (templ.width - 1),
               window.height + 2 * (templ.height - 1)) &
      cv::Rect(cv::Point(0, 0), image.size());
  MaskedArea result{image(grown).clone(), grown.tl()};
  Mask(result.area, result.offset, image.size(), roi);
  return result;
}

}  // namespace tarnell::vision
