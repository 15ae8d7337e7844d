#include "device/port_listener.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#endif

namespace tarnell::device {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
std::optional<std::int64_t> ListeningProcessOf(std::uint16_t port) {
  ULONG size = 0;
  GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
  std::vector<unsigned char> buffer(size);
  auto* table = reinterpret_cast<MIB_TCPTABLE_OWNER_PID*>(buffer.data());
  if (GetExtendedTcpTable(table, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0) != NO_ERROR)
    return std::nullopt;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW_OWNER_PID& row = table->table[i];
    const auto address = ntohl(row.dwLocalAddr);
    if (ntohs(static_cast<u_short>(row.dwLocalPort)) == port &&
        (address == INADDR_LOOPBACK || address == INADDR_ANY))
      return row.dwOwningPid;
  }
  return std::nullopt;
}
#else

constexpr char kListen[] = "0A";
// 127.0.0.1 and 0.0.0.0 as the kernel writes them: both take loopback connections.
constexpr const char* kReachable[] = {"0100007F", "00000000"};

bool Reachable(const std::string& address) {
  for (const char* a : kReachable) {
    if (address == a) return true;
  }
  return false;
}

// The inode of the socket listening on 127.0.0.1:port, from the kernel's table.
std::optional<std::string> ListeningInode(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column heads
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode))
      continue;
    const auto colon = local.find(':');
    if (colon == std::string::npos || state != kListen || !Reachable(local.substr(0, colon))) continue;
    if (std::strtoul(local.substr(colon + 1).c_str(), nullptr, 16) == port) return inode;
  }
  return std::nullopt;
}

std::optional<std::int64_t> ListeningProcessOf(std::uint16_t port) {
  const auto inode = ListeningInode(port);
  if (!inode) return std::nullopt;
  const std::string socket = "socket:[" + *inode + "]";
  // Processes come and go while they are listed: every step tolerates an error.
  std::error_code ec;
  for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
    const std::string name = process->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code fd_ec;
    for (fs::directory_iterator fd(process->path() / "fd", fd_ec); !fd_ec && fd != end; fd.increment(fd_ec)) {
      std::error_code gone;
      if (fs::read_symlink(fd->path(), gone).string() == socket) return std::stoll(name);
    }
  }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<std::int64_t> ListeningProcess(std::uint16_t port) { return ListeningProcessOf(port); }

}  // namespace tarnell::device
