/*
 * Wraps the Winsock and POSIX socket calls in one set of blocking functions. A server gets its
 * listener from ListenLoopback, takes connections from it with AcceptConnection, and moves exact
 * byte counts with SendAll and ReceiveAll. To end a connection, shut it down first to wake blocked
 * threads, and close it once they are done with the handle.
 */
#include "sim/adb/socket_io.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tarnell::sim {

namespace {

#ifdef _WIN32
constexpr SocketHandle kInvalid = INVALID_SOCKET;
using IoSize = int;
// Winsock must be started before the first socket call; the static does this once even when
// threads race. If it fails, socket() fails too and reports it.
void EnsureStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
constexpr int kNoSignal = 0;
constexpr int kShutBoth = SD_BOTH;
#else
constexpr SocketHandle kInvalid = -1;
using IoSize = std::size_t;
void EnsureStarted() {}
// Without this flag, sending to a closed peer raises SIGPIPE, which by default ends the process.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
#endif

}  // namespace

std::optional<SocketHandle> ListenLoopback(std::uint16_t port) {
  EnsureStarted();
  SocketHandle s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == kInvalid) return std::nullopt;
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0) {
    CloseSocket(s);
    return std::nullopt;
  }
  return s;
}

std::uint16_t LocalPort(SocketHandle socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

std::optional<SocketHandle> AcceptConnection(SocketHandle listener) {
  SocketHandle s = accept(listener, nullptr, nullptr);
  if (s == kInvalid) return std::nullopt;
  int on = 1;
  // Lets small messages go out at once instead of waiting until earlier data is acknowledged.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return s;
}

bool SendAll(SocketHandle socket, const void* data, std::size_t size) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    // send may take only a part: if 60 of 100 bytes go first, the next round sends the other 40
    // from p + 60.
    auto n = send(socket, p, static_cast<IoSize>(size), kNoSignal);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReceiveAll(SocketHandle socket, void* data, std::size_t size) {
  auto p = static_cast<char*>(data);
  while (size > 0) {
    auto n = recv(socket, p, static_cast<IoSize>(size), 0);
    // 0 means the peer closed; bytes that came before stay in the buffer, but the call still
    // reports false.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void ShutdownSocket(SocketHandle socket) { shutdown(socket, kShutBoth); }

void CloseSocket(SocketHandle socket) {
#ifdef _WIN32
  closesocket(socket);
#else
  close(socket);
#endif
}

}  // namespace tarnell::sim
