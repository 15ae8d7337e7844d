#pragma once
// The process that listens on a TCP port of 127.0.0.1 (in this network
// namespace on Linux), found through the socket it holds: tells which
// emulator answers at a port, and lets a test end a server by its real id.
#include <cstdint>
#include <optional>

namespace tarnell::device {

// Absent when nothing listens there or the listener is not ours to see.
std::optional<std::int64_t> ListeningProcess(std::uint16_t port);

}  // namespace tarnell::device
