/*
 * Holds MeanGreyDifference to exact equality with WholeFrame, which takes the mean absolute
 * difference of the two grey frames and divides it by 255, so results run from 0 to 1. Seeded
 * noise makes the frames repeatable.
 */
#include "engine/grey_difference.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tarnell::engine {
namespace {

cv::Mat Noise(cv::Size size, int type, unsigned seed) {
  cv::Mat m(size, type);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  return m;
}

// The whole-frame computation the banded one must equal bit for bit.
double WholeFrame(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat diff;
  cv::absdiff(Grey(a), Grey(b), diff);
  return cv::mean(diff)[0] / 255.0;
}

TEST(MeanGreyDifference, EqualsTheWholeFrameMeanBitForBit) {
  struct Case {
    cv::Size size;
    int type_a, type_b;
  };
  // Sizes are width, then height. The odd heights 129 and 3 cannot be split into bands of an even
  // height without a remainder.
  for (const Case& c : {Case{{900, 1600}, CV_8UC3, CV_8UC3}, Case{{900, 1600}, CV_8UC1, CV_8UC3},
                        Case{{37, 129}, CV_8UC3, CV_8UC1}, Case{{5, 3}, CV_8UC1, CV_8UC1}}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      // The offset of 100 keeps the two frames from sharing a seed.
      const cv::Mat a = Noise(c.size, c.type_a, seed), b = Noise(c.size, c.type_b, seed + 100);
      EXPECT_EQ(MeanGreyDifference(a, b), WholeFrame(a, b)) << c.size << " seed " << seed;
    }
  }
  const cv::Mat white(1600, 900, CV_8UC3, cv::Scalar::all(255)),
      black(1600, 900, CV_8UC3, cv::Scalar::all(0));
  EXPECT_EQ(MeanGreyDifference(white, black), 1.0);
  EXPECT_EQ(MeanGreyDifference(white, white), 0.0);
}

TEST(MeanGreyDifference, EmptyAndMismatchedFramesGoAsBefore) {
  EXPECT_EQ(MeanGreyDifference(cv::Mat(), cv::Mat()), WholeFrame(cv::Mat(), cv::Mat()));
  // Both frames have the same number of pixels, so only their shape reveals the mismatch.
  EXPECT_THROW(MeanGreyDifference(cv::Mat(1600, 900, CV_8UC3), cv::Mat(900, 1600, CV_8UC3)), cv::Exception);
}

}  // namespace
}  // namespace tarnell::engine
