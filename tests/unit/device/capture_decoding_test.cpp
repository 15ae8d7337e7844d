// Capture bytes made into frames: the raw dump's parser on hand-made bytes,
// and every method's answer of the simulated device decoded back.
#include "device/capture/capture_decoding.h"

#include <gtest/gtest.h>

#include "common/png_codec.h"
#include "device/capture/raw_screencap.h"
#include "sim/adb/screencap_answer.h"
#include "tests/unit/device/test_screen.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Three pixels in a row of two: red, green, blue / white, black, grey.
const std::uint8_t kPixels[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};

// Writes each word with its lowest byte first, as the dump's header has it: 3 becomes the bytes 3,
// 0, 0, 0.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  return bytes;
}

// Puts the header words before a body of any length, starting over in kPixels when it runs out. A
// body of 25 bytes is the six pixels and then the first 255 again.
std::vector<std::uint8_t> Dump(std::initializer_list<std::uint32_t> header,
                               std::size_t body = sizeof(kPixels)) {
  std::vector<std::uint8_t> bytes = Words(header);
  for (std::size_t i = 0; i < body; ++i) bytes.push_back(kPixels[i % sizeof(kPixels)]);
  return bytes;
}

// OpenCV keeps blue first, so red is {0, 0, 255}, and the fourth byte of each source pixel has no
// place here. The matrix takes rows before columns, while the dump's header gives the width 3
// before the height 2.
cv::Mat Expected() {
  cv::Mat bgr(2, 3, CV_8UC3);
  bgr.at<cv::Vec3b>(0, 0) = {0, 0, 255};
  bgr.at<cv::Vec3b>(0, 1) = {0, 255, 0};
  bgr.at<cv::Vec3b>(0, 2) = {255, 0, 0};
  bgr.at<cv::Vec3b>(1, 0) = {255, 255, 255};
  bgr.at<cv::Vec3b>(1, 1) = {0, 0, 0};
  bgr.at<cv::Vec3b>(1, 2) = {128, 128, 128};
  return bgr;
}

// Size and type are compared first because cv::norm throws when they differ. A largest difference
// of 0 means that every channel of every pixel is equal.
bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(RawScreencap, ReadsBothHeaderLengthsAsBgr) {
  // 12 bytes before Android 9; then a colour space word (here Display P3) follows.
  for (const auto& dump : {Dump({3, 2, kRgba8888}), Dump({3, 2, kRgba8888, 2})}) {
    // The same 24 bytes of pixels follow both headers, so the dumps are 36 and 40 bytes long and
    // have to give the same frame.
    const RawFrame raw = ParseRawScreencap(dump);
    EXPECT_TRUE(raw.problem.empty()) << raw.problem;
    EXPECT_TRUE(SamePixels(raw.frame, Expected())) << dump.size() << " bytes";
  }
}

struct RefusedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

TEST(RawScreencap, RefusesWhatIsNoRgbaDumpOfItsOwnSize) {
  // For 3 by 2 pixels the full lengths are 36 bytes with the short header and 40 with the long
  // one; the cases that are short or long miss both, such as 16 + 23 = 39 or 16 + 28 = 44. RGBX
  // has the right length, so only its format word can give it away. Sides of 0x10000 multiply to
  // 2^32, which is 0 in 32-bit arithmetic, so a size worked out that way would wrap.
  const RefusedCase cases[] = {
      {"nothing", {}},
      {"a header cut short", Words({3, 2})},
      {"RGBX, as long as RGBA", Dump({3, 2, 2})},
      {"RGB_565", Dump({3, 2, 4}, 12)},
      {"a pixel short", Dump({3, 2, kRgba8888}, sizeof(kPixels) - 4)},
      {"a byte short", Dump({3, 2, kRgba8888, 1}, sizeof(kPixels) - 1)},
      {"a byte too many", Dump({3, 2, kRgba8888}, sizeof(kPixels) + 1)},
      {"a pixel too many after the long header", Dump({3, 2, kRgba8888, 1}, sizeof(kPixels) + 4)},
      {"no width", Dump({0, 2, kRgba8888}, 0)},
      {"sides that overflow", Dump({0x10000, 0x10000, kRgba8888})},
      {"a PNG", EncodePng(Expected())},
  };
  for (const RefusedCase& c : cases) {
    const RawFrame raw = ParseRawScreencap(c.bytes);
    EXPECT_TRUE(raw.frame.empty()) << c.name;
    EXPECT_FALSE(raw.problem.empty()) << c.name;
  }
}

TEST(RawScreencap, TakesOverAnEarlierFramesMemoryOnlyWhenNothingElseHoldsIt) {
  const auto dump = Dump({3, 2, kRgba8888});
  const cv::Scalar old_pixels = cv::Scalar::all(7);
  // countNonZero takes a single channel only, so the three channels are first laid out as one. Any
  // value other than 7 shows that something was drawn there.
  auto untouched = [&](const cv::Mat& m) { return cv::countNonZero(m.reshape(1) != 7) == 0; };
  {
    cv::Mat room(2, 3, CV_8UC3, old_pixels);
    const uchar* memory = room.data;
    const RawFrame raw = ParseRawScreencap(dump, &room);
    EXPECT_TRUE(SamePixels(raw.frame, Expected()));
    EXPECT_EQ(raw.frame.data, memory) << "an unshared frame of the size is reused";
    // The memory has moved into the returned frame, and the caller's matrix is left empty and no
    // longer shares it.
    EXPECT_TRUE(room.empty());
  }
  {
    const cv::Mat kept(2, 3, CV_8UC3, old_pixels);
    // Copying a cv::Mat shares the pixels and raises their reference count, so room is not their
    // only holder.
    cv::Mat room = kept;
    const RawFrame raw = ParseRawScreencap(dump, &room);
    EXPECT_TRUE(SamePixels(raw.frame, Expected()));
    EXPECT_NE(raw.frame.data, kept.data);
    EXPECT_TRUE(untouched(kept)) << "a frame someone keeps is never drawn into";
    EXPECT_EQ(room.data, kept.data) << "and stays where it was";
  }
  {
    const cv::Mat whole(4, 6, CV_8UC3, old_pixels);
    // The view has the very size of the frame, but its rows lie 18 bytes apart inside the larger
    // picture, where a frame of its own would have 9. Drawing into it would change pixels of
    // whole.
    cv::Mat room = whole(cv::Rect(1, 1, 3, 2));
    EXPECT_TRUE(SamePixels(ParseRawScreencap(dump, &room).frame, Expected()));
    EXPECT_TRUE(untouched(whole)) << "nor a view into one";
  }
  {
    cv::Mat room(5, 5, CV_8UC3, old_pixels);
    EXPECT_TRUE(SamePixels(ParseRawScreencap(dump, &room).frame, Expected()));
    EXPECT_TRUE(!room.empty() && untouched(room)) << "a frame of another size is left for the dumps";
  }
  {
    cv::Mat room(2, 3, CV_8UC3, old_pixels);
    // Size and body length fit here and only the pixel format 5 is refused, so the refusal has to
    // come before the frame's memory is taken.
    EXPECT_TRUE(ParseRawScreencap(Dump({3, 2, 5}), &room).frame.empty());
    EXPECT_TRUE(!room.empty() && untouched(room)) << "a refused dump leaves the frame as it was";
  }
}

TEST(CaptureDecoding, EveryMethodOfTheSimulatedDeviceGivesTheSameFrame) {
  const cv::Mat screen = TestScreen();
  // The two header lengths that the parser accepts, each sent by the simulated device in turn.
  for (const int header : {12, 16}) {
    ScreencapOptions options;
    options.raw_header_bytes = header;
    for (const CaptureMethod method : {CaptureMethod::Png, CaptureMethod::Raw, CaptureMethod::RawGzip}) {
      // The device is given the method's own command text, so the command and the decoder are
      // checked as a pair.
      const auto bytes = AnswerScreencap(std::string(CaptureCommand(method)), screen, options);
      // Stops the test here, because the next line reads the answer's content.
      ASSERT_TRUE(bytes);
      const DecodedCapture decoded = DecodeCapture(method, *bytes);
      EXPECT_TRUE(SamePixels(decoded.frame, screen)) << CaptureMethodName(method) << ", header " << header;
    }
  }
}

TEST(CaptureDecoding, RefusesDamagedGzipAndADeviceWithoutIt) {
  const cv::Mat screen = TestScreen();
  ScreencapOptions no_gzip;
  no_gzip.gzip = false;
  ScreencapOptions rgb565;
  rgb565.pixel_format = 4;
  const std::string command(CaptureCommand(CaptureMethod::RawGzip));
  std::vector<std::uint8_t> cut = *AnswerScreencap(command, screen, {});
  // Half of the stream also lacks the checksum and length that gzip keeps at its end.
  cut.resize(cut.size() / 2);
  std::vector<std::uint8_t> flipped = *AnswerScreencap(command, screen, {});
  // Turns over all eight bits of the byte in the middle; the stream keeps its length, so only its
  // content can show the damage.
  flipped[flipped.size() / 2] ^= 0xff;
  // The RGB_565 dump is sound gzip and has to be refused for what is inside it. The last case is a
  // dump good in itself, refused because this method expects it compressed.
  const RefusedCase cases[] = {
      {"the shell's complaint", *AnswerScreencap(command, screen, no_gzip)},
      {"a stream cut short", cut},
      {"a damaged stream", flipped},
      {"an RGB_565 dump inside", *AnswerScreencap(command, screen, rgb565)},
      {"a raw dump not compressed", *AnswerScreencap("screencap", screen, {})},
  };
  for (const RefusedCase& c : cases)
    EXPECT_TRUE(DecodeCapture(CaptureMethod::RawGzip, c.bytes).frame.empty()) << c.name;
}

}  // namespace
