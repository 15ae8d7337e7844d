/*
 * Cuts the process off from outside networks by unsharing, then raising "lo", which starts down in
 * a new namespace.
 */
#include "tests/kit/loopback_only.h"

#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnell::tests {

namespace {

bool RaiseLoopback() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    // The flags read above are kept; only these two bits are added.
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  close(fd);
  return up;
}

}  // namespace

bool EnterLoopbackOnlyNamespace() { return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 && RaiseLoopback(); }

}  // namespace tarnell::tests
