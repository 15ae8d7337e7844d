/*
 * Converts ADB message headers between structs and their 24 little-endian bytes, and strips the
 * quoting from exec command lines.
 */
#include "sim/adb/transport_message.h"

namespace tarnell::sim {

namespace adb_wire {

namespace {

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const Header& header) {
  std::array<std::uint8_t, kHeaderSize> h{};
  Put32(&h[0], header.command);
  Put32(&h[4], header.arg0);
  Put32(&h[8], header.arg1);
  Put32(&h[12], header.length);
  // Bytes 16 to 19 stay 0 for the data check. The magic is the command with every bit flipped, so
  // CNXN, 0x4e584e43, gives 0xb1a7b1bc.
  Put32(&h[20], header.command ^ 0xffffffffu);
  return h;
}

std::optional<Header> DecodeHeader(const std::array<std::uint8_t, kHeaderSize>& bytes) {
  Header h{Get32(&bytes[0]), Get32(&bytes[4]), Get32(&bytes[8]), Get32(&bytes[12])};
  if (Get32(&bytes[20]) != (h.command ^ 0xffffffffu)) return std::nullopt;
  return h;
}

std::string UnquoteExecArguments(const std::string& command) {
  std::string plain;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == '\'') {
      quoted = !quoted;
    } else if (c == '\\' && !quoted && i + 1 < command.size()) {
      // Outside quotes a backslash keeps the next character as it is, so 'it'\''s' becomes it's;
      // inside quotes the backslash itself is kept.
      plain += command[++i];
    } else {
      plain += c;
    }
  }
  return plain;
}

}  // namespace adb_wire

}  // namespace tarnell::sim
