#pragma once
// The plain computation every check must agree with: blank a copy of the
// whole frame by the region list, match the template over all of it,
// take the first maximum.
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "common/geometry.h"

namespace tarnell::tests {

struct ReferenceMatch {
  double score = 0;
  cv::Point loc;
};

inline cv::Mat ReferenceMask(const cv::Mat& screen, const common::RegionList& roi) {
  const int width = screen.cols, height = screen.rows;
  auto clip = [&](const common::Rect& r, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::max(0, r[0]);
    y0 = std::max(0, r[1]);
    x1 = std::min(width, r[0] + r[2]);
    y1 = std::min(height, r[1] + r[3]);
    return x0 < x1 && y0 < y1;
  };
  cv::Mat masked = screen.clone();
  int x0, y0, x1, y1;
  if (!clip(roi[0], x0, y0, x1, y1)) {
    masked.setTo(cv::Scalar::all(0));
  } else {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) masked.at<cv::Vec3b>(y, x) = cv::Vec3b(0, 0, 0);
      }
    }
  }
  for (size_t i = 1; i < roi.size(); ++i) {
    if (clip(roi[i], x0, y0, x1, y1)) masked(cv::Rect(x0, y0, x1 - x0, y1 - y0)).setTo(cv::Scalar::all(0));
  }
  return masked;
}

inline ReferenceMatch ReferenceBest(const cv::Mat& screen, const cv::Mat& templ,
                                    const std::optional<common::RegionList>& roi = std::nullopt) {
  const cv::Mat searched = roi ? ReferenceMask(screen, *roi) : screen;
  cv::Mat result;
  cv::matchTemplate(searched, templ, result, cv::TM_CCOEFF_NORMED);
  double max_value = 0;
  cv::Point max_loc;
  cv::minMaxLoc(result, nullptr, &max_value, nullptr, &max_loc);
  return {max_value, max_loc};
}

}  // namespace tarnell::tests
