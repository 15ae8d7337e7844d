#include "tests/support/port_owner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnell::tests {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

std::optional<pid_t> ListeningProcess(std::uint16_t port) {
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
      if (fs::read_symlink(fd->path(), gone).string() == socket) return static_cast<pid_t>(std::stol(name));
    }
  }
  return std::nullopt;
}

}  // namespace tarnell::tests
