#pragma once
// Blocking loopback TCP sockets for the ADB test device: one thread reads a
// connection while others write to it, which Qt's sockets do not allow.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarnell::sim {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif

// Listens on 127.0.0.1; port 0 picks a free one. Absent when the port is taken.
std::optional<SocketHandle> ListenLoopback(std::uint16_t port);
std::uint16_t LocalPort(SocketHandle socket);
// Absent once the listener is shut down.
std::optional<SocketHandle> AcceptConnection(SocketHandle listener);
// False when the peer is gone (or the socket was shut down) before all bytes moved.
bool SendAll(SocketHandle socket, const void* data, std::size_t size);
bool ReceiveAll(SocketHandle socket, void* data, std::size_t size);
// Wakes every thread blocked on the socket; the handle stays valid until CloseSocket.
void ShutdownSocket(SocketHandle socket);
void CloseSocket(SocketHandle socket);

}  // namespace tarnell::sim
