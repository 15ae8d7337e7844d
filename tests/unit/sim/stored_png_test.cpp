// The uncompressed captures decode to the very pixels they were made from.
#include "sim/stored_png.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

namespace {

// One stored block, a row split across blocks, the capture's own size.
class StoredPngTest : public ::testing::TestWithParam<cv::Size> {};

TEST_P(StoredPngTest, DecodesToTheSamePixels) {
  cv::Mat image(GetParam(), CV_8UC3);
  cv::randu(image, 0, 256);
  const std::vector<std::uint8_t> png = StoredPng(image);
  const cv::Mat decoded = cv::imdecode(png, cv::IMREAD_COLOR);
  ASSERT_EQ(decoded.size(), image.size());
  EXPECT_EQ(cv::norm(decoded, image, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredPngTest,
                         ::testing::Values(cv::Size(1, 1), cv::Size(17, 5), cv::Size(30000, 2), cv::Size(900, 1600)));

}  // namespace
