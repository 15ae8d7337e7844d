/*
 * Scores template placements and settles ties by row order, so that a search over part of an image
 * can give the same answer as one over the whole.
 */
#include "vision/best_match.h"

#include <cfloat>
#include <opencv2/imgproc.hpp>

namespace tarnell::vision {

bool Better(const MatchScore& a, const MatchScore& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.loc.y != b.loc.y ? a.loc.y < b.loc.y : a.loc.x < b.loc.x;
}

MatchScore MatchDirect(const cv::Mat& image, const cv::Mat& templ) {
  cv::Mat result;
  cv::matchTemplate(image, templ, result, cv::TM_CCOEFF_NORMED);
  double max_value = 0;
  cv::Point max_loc;
  cv::minMaxLoc(result, nullptr, &max_value, nullptr, &max_loc);
  return {static_cast<float>(max_value), max_loc};
}

bool IsFlatTemplate(const cv::Mat& templ) {
  cv::Scalar mean, sdv;
  cv::meanStdDev(templ, mean, sdv);
  // Unused channels have a deviation of 0, so the sum suits one to four channels.
  const double norm = sdv[0] * sdv[0] + sdv[1] * sdv[1] + sdv[2] * sdv[2] + sdv[3] * sdv[3];
  return norm < DBL_EPSILON;
}

bool FirstPlacementOutside(cv::Size grid, const cv::Rect& inside, cv::Point* first) {
  if (grid.width <= 0 || grid.height <= 0) return false;
  const cv::Rect clipped = inside & cv::Rect(cv::Point(0, 0), grid);
  // Placement (0, 0) is itself uncovered.
  if (clipped.empty() || clipped.y > 0 || clipped.x > 0) {
    *first = {0, 0};
    return true;
  }
  // The covered part starts at the origin here. In a 10 x 5 grid, covering 4 x 5 gives (4, 0);
  // covering 10 x 3 fills the first row and gives (0, 3) below.
  if (clipped.br().x < grid.width) {
    *first = {clipped.br().x, 0};
    return true;
  }
  if (clipped.br().y < grid.height) {
    *first = {0, clipped.br().y};
    return true;
  }
  return false;
}

}  // namespace tarnell::vision
