#include "engine/grey_difference.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace tarnell::engine {

cv::Mat Grey(const cv::Mat& frame) {
  if (frame.channels() == 1) return frame;
  cv::Mat grey;
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

double MeanGreyDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat diff;
  if (a.empty() || a.size() != b.size() || a.depth() != CV_8U || b.depth() != CV_8U) {
    // Whatever OpenCV makes of these, error included.
    cv::absdiff(Grey(a), Grey(b), diff);
    return cv::mean(diff)[0] / 255.0;
  }
  // Band by band: whole grey copies and their difference would take three
  // frame-sized buffers at once, each walk step. The integer sum is exact,
  // and scaled as cv::mean scales it, so the result is the same to the bit.
  constexpr int kBandRows = 64;
  std::int64_t sum = 0;
  for (int y = 0; y < a.rows; y += kBandRows) {
    const cv::Range rows(y, std::min(y + kBandRows, a.rows));
    cv::absdiff(Grey(a.rowRange(rows)), Grey(b.rowRange(rows)), diff);
    sum += static_cast<std::int64_t>(cv::sum(diff)[0]);
  }
  return static_cast<double>(sum) * (1. / static_cast<double>(a.total())) / 255.0;
}

}  // namespace tarnell::engine
