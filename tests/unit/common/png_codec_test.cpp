// The program's own PNG reader and writer against OpenCV's, which serves as
// the independent reference here.
#include "common/png_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

using namespace tarnell::common;

namespace {

cv::Mat RandomImage(cv::Size size, int type) {
  cv::Mat image(size, type);
  // randu leaves out its upper bound, so 65536 and 256 let the values reach 65535 and 255, the
  // full range of the two depths.
  cv::randu(image, 0, CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256);
  return image;
}

bool Same(const cv::Mat& a, const cv::Mat& b) {
  // Size and type come first because cv::norm raises an error on mats that differ in them. An
  // infinity norm of 0 means that no channel of any pixel differs.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class PngRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(PngRoundTrip, KeepsEveryPixelAndOpenCvReadsTheSame) {
  const cv::Mat image = RandomImage({900, 1600}, CV_8UC3);
  // The parameter is the compression level; it may change the bytes but not the decoded pixels.
  const std::vector<std::uint8_t> png = EncodePng(image, GetParam());
  EXPECT_TRUE(Same(DecodePng(png), image));
  EXPECT_TRUE(Same(cv::imdecode(png, cv::IMREAD_COLOR), image));
}

INSTANTIATE_TEST_SUITE_P(Levels, PngRoundTrip, ::testing::Values(0, 1, 9),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// Files made by other tools: every layout OpenCV writes reads as OpenCV reads it in colour.
class PngLayouts : public ::testing::TestWithParam<int> {};

TEST_P(PngLayouts, DecodeAsOpenCvDoesInColour) {
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", RandomImage({37, 23}, GetParam()), png));
  // The six types cover one, three and four channels at 8 and 16 bits. IMREAD_COLOR brings them to
  // 8-bit BGR, so DecodePng must drop alpha and reduce the depth the same way.
  const cv::Mat expected = cv::imdecode(png, cv::IMREAD_COLOR);
  EXPECT_TRUE(Same(DecodePng(png), expected));
}

INSTANTIATE_TEST_SUITE_P(Types, PngLayouts,
                         ::testing::Values(CV_8UC1, CV_16UC1, CV_8UC3, CV_16UC3, CV_8UC4, CV_16UC4),
                         [](const auto& info) { return cv::typeToString(info.param); });

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // Highest byte first, as PNG stores its numbers: 4097 (0x1001) becomes 00 00 10 01.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The CRC-32 that PNG uses, computed here bit by bit, independently of the codec under test.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for set bits.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The picture with a header that claims another size, checksum and all, so
// only the size itself can make a reader refuse it.
std::vector<std::uint8_t> ClaimingSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                       std::uint32_t height) {
  // IHDR: the signature (8), the chunk length (4), "IHDR" (4), width, height, 5 more bytes, the CRC.
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and sits
  // right after them at 12 + 17 = 29. It must be computed after both sizes are in place.
  PutBigEndian(png, 29, Crc32(png.data() + 12, 17));
  return png;
}

// The largest buffer cv::Mat asks for while this is alive.
class LargestMatRequest final : public cv::MatAllocator {
 public:
  LargestMatRequest() : previous_(cv::Mat::getDefaultAllocator()) { cv::Mat::setDefaultAllocator(this); }
  ~LargestMatRequest() override { cv::Mat::setDefaultAllocator(previous_); }
  // A copy's destructor would reset the default allocator a second time, possibly while another
  // instance is installed.
  LargestMatRequest(const LargestMatRequest&) = delete;
  LargestMatRequest& operator=(const LargestMatRequest&) = delete;

  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                         cv::UMatUsageFlags usage) const override {
    // Element size times each dimension: a 64 x 48 CV_8UC3 picture counts 3 * 48 * 64 = 9216
    // bytes.
    std::size_t bytes = CV_ELEM_SIZE(type);
    for (int i = 0; i < dims; ++i) bytes *= static_cast<std::size_t>(sizes[i]);
    largest_ = std::max(largest_, bytes);
    return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
  }
  bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
    return cv::Mat::getStdAllocator()->allocate(data, flags, usage);
  }
  void deallocate(cv::UMatData* data) const override { cv::Mat::getStdAllocator()->deallocate(data); }

  std::size_t largest() const { return largest_; }

 private:
  cv::MatAllocator* previous_;
  mutable std::size_t largest_ = 0;
};

TEST(PngDecode, ReadsPicturesUpTo4096PixelsASide) {
  for (const cv::Size size : {cv::Size(4096, 1), cv::Size(1, 4096)}) {
    const cv::Mat image = RandomImage(size, CV_8UC3);
    EXPECT_TRUE(Same(DecodePng(EncodePng(image, 1)), image)) << size;
  }
  // One pixel past the limit on either side gives an empty Mat, which is how DecodePng reports
  // refusal.
  for (const cv::Size size : {cv::Size(4097, 1), cv::Size(1, 4097)})
    EXPECT_TRUE(DecodePng(EncodePng(RandomImage(size, CV_8UC3), 1)).empty()) << size;
}

TEST(PngDecode, RefusesAHugeClaimedSizeBeforeMakingRoomForIt) {
  const std::vector<std::uint8_t> small = EncodePng(RandomImage({64, 48}, CV_8UC3), 1);
  // A control: with its true size written back, the header still decodes, so the later refusals
  // cannot come from a wrong checksum in ClaimingSize.
  ASSERT_EQ(DecodePng(ClaimingSize(small, 64, 48)).size(), cv::Size(64, 48));
  for (const auto& [width, height] :
       {std::pair(4097u, 4097u), std::pair(1u, 100000u), std::pair(100000u, 1u)}) {
    const std::vector<std::uint8_t> claiming = ClaimingSize(small, width, height);
    // Made after the claiming bytes and alive for one decode, so the largest request it sees is
    // DecodePng's own; 0 means refusal came before a Mat buffer was asked for.
    LargestMatRequest requests;
    EXPECT_TRUE(DecodePng(claiming).empty()) << width << " x " << height;
    EXPECT_EQ(requests.largest(), 0u) << width << " x " << height;
  }
}

TEST(PngDecode, RefusesWhatIsNotAWholeValidPicture) {
  const std::vector<std::uint8_t> good = EncodePng(RandomImage({64, 48}, CV_8UC3), 1);
  std::vector<std::uint8_t> damaged = good;
  damaged[damaged.size() / 2] ^= 0x5a;  // inside the image data: its checksum no longer fits
  std::vector<std::uint8_t> noise(4096);
  std::mt19937 random(7);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"empty", {}},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"cut in half", {good.begin(), good.begin() + good.size() / 2}},
      {"damaged data", damaged},
      {"noise", noise},
      {"claims a width of 100000", ClaimingSize(good, 100000, 48)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_TRUE(DecodePng(bytes).empty()) << name;
}

TEST(PngWrite, WritesUnderAnyNameAndReportsWhatFails) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("tarnell-png-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const cv::Mat image = RandomImage({30, 20}, CV_8UC3);
  const auto file = folder / std::filesystem::path(u8"截图 1.png");
  ASSERT_TRUE(WritePng(file, image));
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  EXPECT_TRUE(Same(DecodePng(bytes), image));
  EXPECT_FALSE(WritePng(folder / "missing" / "a.png", image));
  // WritePng turns down a one-channel picture and an empty one, although the folder exists; the
  // failure above comes from the missing parent folder.
  EXPECT_FALSE(WritePng(folder / "grey.png", cv::Mat(4, 4, CV_8UC1, cv::Scalar(1))));
  EXPECT_FALSE(WritePng(folder / "none.png", cv::Mat()));
  std::filesystem::remove_all(folder);
}

}  // namespace
