/*
 * Checks the exact text made from byte counts and from quotients rounded to hundredths, with most
 * cases placed at unit borders and rounding ties.
 */
#include "update/byte_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tarnell::update;

namespace {

struct ByteCase {
  std::int64_t bytes;
  std::string text;
};

class ShortByteStringTest : public testing::TestWithParam<ByteCase> {};

TEST_P(ShortByteStringTest, RoundsHalfToEvenAndKeepsOneDecimal) {
  EXPECT_EQ(short_byte_string(GetParam().bytes), GetParam().text);
}

// The unit is chosen before rounding: 1048575 is still below one MB, so it reads "1024.0 KB". GB
// is the largest unit these cases expect, even for 5120 of them. The byte count names each case,
// so a count may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortByteStringTest,
    testing::Values(ByteCase{0, "0 B"}, ByteCase{1023, "1023 B"}, ByteCase{1024, "1.0 KB"},
                    ByteCase{819200, "800.0 KB"}, ByteCase{1048575, "1024.0 KB"}, ByteCase{1048576, "1.0 MB"},
                    ByteCase{1638400, "1.56 MB"}, ByteCase{52428800, "50.0 MB"},
                    ByteCase{1610612736, "1.5 GB"},
                    // 1.125 KB and 1.375 KB lie exactly halfway: to the even digit.
                    ByteCase{1152, "1.12 KB"}, ByteCase{1408, "1.38 KB"},
                    // Just past halfway rounds up; 1.005 KB is below halfway in exact terms.
                    ByteCase{1153, "1.13 KB"}, ByteCase{1029, "1.0 KB"}, ByteCase{1034, "1.01 KB"},
                    ByteCase{1073741823, "1024.0 MB"},
                    ByteCase{5LL * 1024 * 1024 * 1024 * 1024, "5120.0 GB"}),
    [](const testing::TestParamInfo<ByteCase>& info) { return std::to_string(info.param.bytes) + "_bytes"; });

// The caller multiplies by 100 first, in 64 bits, since 52428800 * 100 no longer fits in 32. A
// second decimal of zero is dropped, but the first one stays.
TEST(RoundedHundredthsTest, PercentagesOfTheProgressLabel) {
  EXPECT_EQ(RoundedHundredths(1638400 * 100LL, 52428800), "3.12");  // 3.125: halfway, to even
  EXPECT_EQ(RoundedHundredths(819200 * 100LL, 52428800), "1.56");   // 1.5625
  EXPECT_EQ(RoundedHundredths(100, 3), "33.33");
  EXPECT_EQ(RoundedHundredths(200, 3), "66.67");
  EXPECT_EQ(RoundedHundredths(52428800 * 100LL, 52428800), "100.0");
  EXPECT_EQ(RoundedHundredths(0, 7), "0.0");
}

}  // namespace
