// The program's own PNG reader and writer against OpenCV's, which serves as
// the independent reference here.
#include "vision/png_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

using namespace tarnell::vision;

namespace {

cv::Mat RandomImage(cv::Size size, int type) {
  cv::Mat image(size, type);
  // The upper bound of randu is exclusive, so 256 and 65536 let each 8-bit or 16-bit value occur,
  // the largest included.
  cv::randu(image, 0, CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256);
  return image;
}

bool Same(const cv::Mat& a, const cv::Mat& b) {
  // Size and type are compared first because cv::norm throws on arrays that differ in them; a
  // largest difference of 0 then means equal pixels.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class PngRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(PngRoundTrip, KeepsEveryPixelAndOpenCvReadsTheSame) {
  const cv::Mat image = RandomImage({900, 1600}, CV_8UC3);
  const std::vector<std::uint8_t> png = EncodePng(image, GetParam());
  EXPECT_TRUE(Same(DecodePng(png), image));
  // A mistake made alike in EncodePng and DecodePng would cancel out in the check above, but not
  // here.
  EXPECT_TRUE(Same(cv::imdecode(png, cv::IMREAD_COLOR), image));
}

INSTANTIATE_TEST_SUITE_P(Levels, PngRoundTrip, ::testing::Values(0, 1, 9));

// Files made by other tools: every layout OpenCV writes reads as OpenCV reads it in colour.
class PngLayouts : public ::testing::TestWithParam<int> {};

TEST_P(PngLayouts, DecodeAsOpenCvDoesInColour) {
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", RandomImage({37, 23}, GetParam()), png));
  // IMREAD_COLOR gives 8 bits and three channels whatever the file holds, so DecodePng has to
  // narrow 16-bit samples, spread grey over three channels and drop alpha.
  const cv::Mat expected = cv::imdecode(png, cv::IMREAD_COLOR);
  EXPECT_TRUE(Same(DecodePng(png), expected));
}

INSTANTIATE_TEST_SUITE_P(Types, PngLayouts,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_8UC3, CV_16UC3, CV_8UC4, CV_16UC4));

// The width is stored high byte first: 100000 is 0x000186A0, so bytes 16 to 19 become 00 01 86 A0.
// The vector comes by value, which leaves the caller's picture whole.
std::vector<std::uint8_t> WithWidth(std::vector<std::uint8_t> png, std::uint32_t width) {
  // IHDR data starts after the signature (8), the chunk length (4) and type (4).
  for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
  return png;
}

TEST(PngDecode, RefusesWhatIsNotAWholeValidPicture) {
  const std::vector<std::uint8_t> good = EncodePng(RandomImage({64, 48}, CV_8UC3), 1);
  std::vector<std::uint8_t> damaged = good;
  damaged[damaged.size() / 2] ^= 0x5a;  // inside the image data: its checksum no longer fits
  std::vector<std::uint8_t> noise(4096);
  // A fixed seed gives the same noise bytes in each run.
  std::mt19937 random(7);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"empty", {}},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"cut in half", {good.begin(), good.begin() + good.size() / 2}},
      {"damaged data", damaged},
      {"noise", noise},
      {"claims a width of 100000", WithWidth(good, 100000)},
  };
  // Refusal is an empty image, not an exception; the streamed name tells which case failed.
  for (const auto& [name, bytes] : cases) EXPECT_TRUE(DecodePng(bytes).empty()) << name;
}

TEST(PngWrite, WritesUnderAnyNameAndReportsWhatFails) {
  const auto folder = std::filesystem::temp_directory_path() / ("tarnell-png-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const cv::Mat image = RandomImage({30, 20}, CV_8UC3);
  const auto file = folder / std::filesystem::path(u8"截图 1.png");
  ASSERT_TRUE(WritePng(file, image));
  // Text mode on Windows would change line-end bytes, and the PNG signature itself holds some.
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Same(DecodePng(bytes), image));
  // The folder "missing" was never made: WritePng has to return false here, not throw.
  EXPECT_FALSE(WritePng(folder / "missing" / "a.png", image));
  EXPECT_FALSE(WritePng(folder / "grey.png", cv::Mat(4, 4, CV_8UC1, cv::Scalar(1))));
  EXPECT_FALSE(WritePng(folder / "none.png", cv::Mat()));
  std::filesystem::remove_all(folder);
}

}  // namespace
