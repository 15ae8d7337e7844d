// The simulated device's screencap: the raw dump's header as Android writes
// it, the pixel formats, gzip present or not, and the commands it knows.
#include "sim/adb/screencap_answer.h"

#include <gtest/gtest.h>

#include "common/png_codec.h"

using namespace tarnell::common;
using namespace tarnell::sim;

namespace {

// Checks the bytes of simulated screen captures against a small random image: first the raw dump's
// size, header words and first pixel, then which command strings get an answer and what it holds.
// Word reads the header fields, and Screen supplies the image for both tests. The command test
// takes RawScreencap's output, checked by the first test, as the expected answer to the plain
// command.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Width 3 and height 4 differ, so a header with the two swapped would show.
cv::Mat Screen() {
  cv::Mat screen(4, 3, CV_8UC3);
  cv::randu(screen, 0, 256);
  return screen;
}

TEST(ScreencapAnswer, RawDumpHeaderAndBodyAsAndroidWritesThem) {
  struct Case {
    int header;
    std::uint32_t format;
    std::size_t bytes_per_pixel;
  };
  const cv::Mat screen = Screen();
  // With 12 pixels, {16, 3, 3} expects 16 + 36 = 52 bytes and {12, 4, 2} expects 12 + 24 = 36.
  for (const Case c : {Case{16, 1, 4}, Case{12, 1, 4}, Case{16, 2, 4}, Case{16, 3, 3}, Case{12, 4, 2}}) {
    SCOPED_TRACE(::testing::Message() << "header " << c.header << ", format " << c.format);
    const auto dump = RawScreencap(screen, c.format, c.header);
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(c.header) + 12 * c.bytes_per_pixel);
    EXPECT_EQ(Word(dump, 0), 3u);
    EXPECT_EQ(Word(dump, 4), 4u);
    EXPECT_EQ(Word(dump, 8), c.format);
    // In a 12-byte header, offset 12 is already pixel data.
    if (c.header == 16) {
      EXPECT_EQ(Word(dump, 12), 1u);  // sRGB
    }
  }
  // The first pixel in red, green, blue, alpha order.
  const auto dump = RawScreencap(screen, 1, 16);
  // OpenCV keeps blue first, hence the reversed indices below.
  const cv::Vec3b bgr = screen.at<cv::Vec3b>(0, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(dump.begin() + 16, dump.begin() + 20),
            (std::vector<std::uint8_t>{bgr[2], bgr[1], bgr[0], 255}));
}

TEST(ScreencapAnswer, AnswersTheThreeCaptureCommandsOnly) {
  const cv::Mat screen = Screen();
  ScreencapOptions options;
  const auto png = AnswerScreencap("screencap -p", screen, options);
  ASSERT_TRUE(png);
  // PNG is lossless, so even the largest difference has to be exactly 0.
  EXPECT_EQ(cv::norm(DecodePng(*png), screen, cv::NORM_INF), 0);
  EXPECT_EQ(AnswerScreencap("screencap", screen, options), RawScreencap(screen, 1, 16));
  const auto gzip = AnswerScreencap("screencap | gzip -1", screen, options);
  ASSERT_TRUE(gzip);
  ASSERT_GT(gzip->size(), 10u);
  EXPECT_EQ((*gzip)[0], 0x1f);
  EXPECT_EQ((*gzip)[1], 0x8b);
  options.gzip = false;
  const auto complaint = AnswerScreencap("screencap | gzip -1", screen, options);
  ASSERT_TRUE(complaint);
  EXPECT_EQ(std::string(complaint->begin(), complaint->end()),
            "/system/bin/sh: gzip: inaccessible or not found\n");
  for (const char* other : {"screencap -p /sdcard/x.png", "input tap 1 2", "gzip -1"}) {
    EXPECT_FALSE(IsScreencapCommand(other)) << other;
    EXPECT_FALSE(AnswerScreencap(other, screen, options)) << other;
  }
}

}  // namespace
