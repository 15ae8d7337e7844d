#pragma once
// The process that listens on a TCP port of 127.0.0.1 in this network
// namespace, found through the socket it holds (Linux: /proc/net/tcp and
// /proc/PID/fd), so a test can end a server it started only indirectly by
// the process id it really has.
#include <cstdint>
#include <optional>

#include <sys/types.h>

namespace tarnell::tests {

// Absent when nothing listens there or the listener is not ours to see.
std::optional<pid_t> ListeningProcess(std::uint16_t port);

}  // namespace tarnell::tests
