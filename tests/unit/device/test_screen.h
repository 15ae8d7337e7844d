#pragma once
// A 900 x 1600 screen with detail in every channel, cheap to compress.
#include <opencv2/core.hpp>

namespace tarnell::tests {

inline cv::Mat TestScreen() {
  cv::Mat screen(1600, 900, CV_8UC3);
  for (int y = 0; y < screen.rows; ++y)
    for (int x = 0; x < screen.cols; ++x)
      screen.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x * y / 64) % 256);
  return screen;
}

}  // namespace tarnell::tests
