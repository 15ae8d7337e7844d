#pragma once
// The best TM_CCOEFF_NORMED placement, chosen as OpenCV's minMaxLoc chooses.
#include <opencv2/core.hpp>

namespace tarnell::vision {

struct MatchScore {
  float score = 0;  // matchTemplate's result type
  cv::Point loc;    // top-left corner of the placement
};

// Higher score first; among equal scores the earlier one in row order.
bool Better(const MatchScore& a, const MatchScore& b);

// matchTemplate over the whole image + minMaxLoc. Throws cv::Exception on bad input.
MatchScore MatchDirect(const cv::Mat& image, const cv::Mat& templ);

// matchTemplate gives 1 everywhere for a template without any variance.
bool IsFlatTemplate(const cv::Mat& templ);

// The best placement over an image of size `image_size` in which only `area`
// (at `offset`) may hold non-black pixels: placements that see only black
// score exactly 0, so only the area needs matching. `match_area` gives the
// best placement inside the area; it is not called when the area cannot hold
// the template.
template <typename MatchArea>
MatchScore BestWithBlackSurround(cv::Size image_size, const cv::Mat& area, cv::Point offset,
                                 const cv::Mat& templ, MatchArea&& match_area);

// ---- implementation ----
// First placement in row order of the grid that lies outside `inside`.
bool FirstPlacementOutside(cv::Size grid, const cv::Rect& inside, cv::Point* first);

template <typename MatchArea>
MatchScore BestWithBlackSurround(cv::Size image_size, const cv::Mat& area, cv::Point offset,
                                 const cv::Mat& templ, MatchArea&& match_area) {
  if (IsFlatTemplate(templ)) return {1.0f, {0, 0}};
  const cv::Size grid(image_size.width - templ.cols + 1, image_size.height - templ.rows + 1);
  cv::Rect inside;
  MatchScore best{0, {0, 0}};
  bool have_inside = false;
  if (!area.empty() && area.cols >= templ.cols && area.rows >= templ.rows) {
    inside = cv::Rect(offset, cv::Size(area.cols - templ.cols + 1, area.rows - templ.rows + 1));
    best = match_area(area, templ);
    best.loc += offset;
    have_inside = true;
  }
  cv::Point outside;
  if (FirstPlacementOutside(grid, inside, &outside)) {
    const MatchScore black{0, outside};
    if (!have_inside || Better(black, best)) best = black;
  }
  return best;
}

}  // namespace tarnell::vision
