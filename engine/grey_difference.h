#pragma once
// How much two frames differ: both turned grey (OpenCV's BGR to grey), the
// mean absolute difference of their pixels divided by 255 (0 same, 1 opposite).
#include <opencv2/core.hpp>

namespace tarnell::engine {

// A colour frame in grey; a grey one as it is.
cv::Mat Grey(const cv::Mat& frame);

// Each of `a` and `b` may be in colour or already grey.
double MeanGreyDifference(const cv::Mat& a, const cv::Mat& b);

}  // namespace tarnell::engine
