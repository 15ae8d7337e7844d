// The ADB test device's wire format.
#include "sim/adb/transport_message.h"

#include <gtest/gtest.h>

using namespace tarnell::sim;

namespace {

TEST(TransportMessage, HeaderIsLittleEndianWithMagic) {
  const auto h = adb_wire::EncodeHeader({adb_wire::kWrte, 7, 0x01020304, 3});
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "WRTE");
  // arg1 fills bytes 8 to 11 with the lowest byte first, so 0x01020304 starts with 04 and ends
  // with 01. The length follows at byte 12.
  EXPECT_EQ(h[8], 0x04);
  EXPECT_EQ(h[11], 0x01);
  EXPECT_EQ(h[12], 3);
  EXPECT_EQ(h[16], 0);
  // The magic in bytes 20 to 23 is the command with every bit inverted.
  EXPECT_EQ(h[20], std::uint8_t(~'W'));
  const auto decoded = adb_wire::DecodeHeader(h);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->command, adb_wire::kWrte);
  EXPECT_EQ(decoded->arg0, 7u);
  EXPECT_EQ(decoded->arg1, 0x01020304u);
  EXPECT_EQ(decoded->length, 3u);
  auto broken = h;
  // One flipped bit makes the magic disagree with the command, so the header is refused.
  broken[23] ^= 1;
  EXPECT_FALSE(adb_wire::DecodeHeader(broken));
}

TEST(TransportMessage, ExecArgumentsAreUnquoted) {
  // In the second case '\'' closes the quotes, adds a literal quote and opens them again.
  const std::pair<const char*, const char*> cases[] = {{"screencap '-p'", "screencap -p"},
                                                       {"echo 'a b' 'it'\\''s'", "echo a b it's"},
                                                       {"screencap -p", "screencap -p"}};
  for (const auto& [quoted, plain] : cases) EXPECT_EQ(adb_wire::UnquoteExecArguments(quoted), plain);
}

}  // namespace
