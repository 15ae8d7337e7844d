#include "engine/grey_difference.h"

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
  cv::absdiff(Grey(a), Grey(b), diff);
  return cv::mean(diff)[0] / 255.0;
}

}  // namespace tarnell::engine
