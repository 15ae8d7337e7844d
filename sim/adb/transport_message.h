#pragma once
// One message of the ADB transport between the ADB server and a device:
// a 24-byte little-endian header and its payload.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnell::sim {

namespace adb_wire {

constexpr std::uint32_t Command(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
         std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

constexpr std::uint32_t kCnxn = Command("CNXN");
constexpr std::uint32_t kOpen = Command("OPEN");
constexpr std::uint32_t kOkay = Command("OKAY");
constexpr std::uint32_t kWrte = Command("WRTE");
constexpr std::uint32_t kClse = Command("CLSE");
constexpr std::uint32_t kAuth = Command("AUTH");
constexpr std::uint32_t kVersion = 0x01000001;
constexpr std::uint32_t kMaxPayload = 256 * 1024;
constexpr std::size_t kHeaderSize = 24;

struct Message {
  std::uint32_t command = 0;
  std::uint32_t arg0 = 0;
  std::uint32_t arg1 = 0;
  std::vector<std::uint8_t> payload;
};

struct Header {
  std::uint32_t command, arg0, arg1, length;
};

// The data check is left 0: from kVersion on, neither side checks it.
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const Header& header);
// Absent when the magic does not match the command (a stream out of step).
std::optional<Header> DecodeHeader(const std::array<std::uint8_t, kHeaderSize>& bytes);

// "exec:" sends every argument after the first in single quotes; gives the
// plain command line back ("screencap '-p'" -> "screencap -p").
std::string UnquoteExecArguments(const std::string& command);

}  // namespace adb_wire

}  // namespace tarnell::sim
