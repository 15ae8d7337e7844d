#include "engine/grey_difference.h"

#include <opencv2/imgproc.hpp>

double MeanGreyDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat grey_a, grey_b, diff;
  cv::cvtColor(a, grey_a, cv::COLOR_BGR2GRAY);
  cv::cvtColor(b, grey_b, cv::COLOR_BGR2GRAY);
  cv::absdiff(grey_a, grey_b, diff);
  return cv::mean(diff)[0] / 255.0;
}
