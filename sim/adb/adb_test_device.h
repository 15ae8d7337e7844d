#pragma once
// A device on the ADB transport protocol, served over loopback TCP so that a
// real ADB server reaches it with `adb connect 127.0.0.1:PORT`. It serves
// "shell:" and "exec:" services through a ServiceHandler and refuses every
// other service. Its banner advertises no features, which keeps the server on
// the plain shell framing (no shell protocol v2).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/adb/service_handler.h"

namespace tarnell::sim {

struct DeviceIdentity {
  std::string product = "tarnell_sim";
  std::string model = "Tarnell_Sim";
  std::string device = "tarnell";
};

class AdbTestDevice {
 public:
  explicit AdbTestDevice(std::shared_ptr<ServiceHandler> handler, DeviceIdentity identity = {});
  ~AdbTestDevice();
  AdbTestDevice(const AdbTestDevice&) = delete;
  AdbTestDevice& operator=(const AdbTestDevice&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port); false when it is taken.
  bool Start(std::uint16_t port);
  // Closes the listener and every connection, ending hung services; blocks
  // until every thread of the device has ended. Start may follow again.
  void Stop();
  std::uint16_t port() const;

  // Faults for the next service whose command (the text after "shell:" or
  // "exec:", exec arguments unquoted) starts with `prefix`; "" matches any.
  // A hung service never answers until the server closes it or the device stops.
  void HangNext(const std::string& prefix = "");
  // Sends `after_bytes` bytes of the reply, then drops the whole connection.
  void DropNext(const std::string& prefix, std::size_t after_bytes);
  // Drops every connection to the ADB server at once; keeps listening.
  void DropConnections();

  // Every service opened so far, as received ("shell:input tap 1 2",
  // "exec:screencap '-p'"), refused ones included.
  std::vector<std::string> Services() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarnell::sim
