#pragma once
// Region lists on an image: the first rectangle is the search window, every
// further one is blanked. Clipping keeps the image's full coordinate system.
#include <opencv2/core.hpp>

#include "common/geometry.h"

namespace tarnell::vision {

// The rectangle clipped to an image of that size; empty when it lies outside.
cv::Rect ClipRect(const common::Rect& rect, cv::Size size);

// A copy of the whole image, black outside the window and inside each exclusion.
cv::Mat ApplyRegionList(const cv::Mat& image, const common::RegionList& roi);

// The part of the masked image that can affect any placement of a template of
// that size touching the window: the window grown by the template size less
// one, clipped. `area` is masked like ApplyRegionList would: a copy, or the
// image's own pixels (to be read only) when nothing in that part is
// blanked; empty when the window lies outside the image (everything is
// blanked).
struct MaskedArea {
  cv::Mat area;
  cv::Point offset;
};
MaskedArea MaskedSearchArea(const cv::Mat& image, const common::RegionList& roi, cv::Size templ);

}  // namespace tarnell::vision
