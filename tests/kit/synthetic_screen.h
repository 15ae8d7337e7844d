#pragma once
// Screens and templates for recognition tests: smooth random texture with
// blocks of colour, like a game screen's panels and icons. Every area keeps
// some grain: on perfectly flat areas many placements tie exactly, and then
// float rounding alone picks the winner in any computation.
#include <opencv2/imgproc.hpp>
#include <random>

namespace tarnell::tests {

inline cv::Mat SyntheticScreen(cv::Size size, unsigned seed) {
  std::mt19937 random(seed);
  cv::Mat screen(size, CV_8UC3);
  cv::theRNG().state = seed;
  cv::randu(screen, 0, 256);
  cv::GaussianBlur(screen, screen, cv::Size(0, 0), 2.0);
  std::uniform_int_distribution<int> x(0, size.width - 1), y(0, size.height - 1), colour(0, 255);
  for (int i = 0; i < 12; ++i) {
    const cv::Point a(x(random), y(random)), b(x(random), y(random));
    cv::rectangle(screen, a, b, cv::Scalar(colour(random), colour(random), colour(random)), cv::FILLED);
  }
  cv::Mat grain(size, CV_16SC3);
  cv::randn(grain, 0, 8);
  cv::Mat grained;
  cv::add(screen, grain, grained, cv::noArray(), CV_8UC3);
  return grained;
}

// `patch` blended with noise so that its score against the original lands
// near 1 / sqrt(1 + noise_ratio^2) (0.8 for a ratio of 0.75).
inline cv::Mat Noisy(const cv::Mat& patch, double noise_ratio, unsigned seed) {
  cv::Mat source;
  patch.convertTo(source, CV_64FC3);
  cv::Scalar mean, sdv;
  cv::meanStdDev(source, mean, sdv);
  cv::Mat noise(patch.size(), CV_64FC3);
  cv::theRNG().state = seed;
  cv::randn(noise, 0, noise_ratio * (sdv[0] + sdv[1] + sdv[2]) / 3);
  cv::Mat noisy;
  cv::Mat(source + noise).convertTo(noisy, CV_8UC3);
  return noisy;
}

}  // namespace tarnell::tests
