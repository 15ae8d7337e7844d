#pragma once
// One socket to the ADB server, speaking its host protocol: a request is four
// hex digits of length and the service name; the answer is "OKAY", or "FAIL"
// with a hex-length message. One socket carries one service. Blocking, with a
// deadline for every step; failures are DeviceError (Timeout, ConnectionReset
// when the server is unreachable or goes away, ClientFailure for FAIL answers
// and malformed replies).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/receive_buffer.h"

class QTcpSocket;

namespace tarnell::device {

struct AdbServerAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 5037;
};

class AdbHostConnection {
 public:
  using Clock = std::chrono::steady_clock;

  AdbHostConnection(const AdbServerAddress& address, Clock::time_point deadline);
  ~AdbHostConnection();

  // Sends the service request and reads its status; throws on FAIL.
  void Request(const std::string& service);
  // A hex-length-prefixed payload, as "host:devices" answers.
  std::string ReadLengthPrefixed();
  // Everything up to the end of the stream, in place of what `into` held;
  // room for `expected` bytes is made at once, so a large answer is not
  // moved while it grows.
  void ReadToEnd(ReceiveBuffer& into, std::size_t expected = 0);

 private:
  // Exactly `size` bytes; end of stream before them is a ConnectionReset.
  std::string ReadExactly(std::size_t size);
  bool WaitForData();
  std::chrono::milliseconds Remaining() const;

  std::unique_ptr<QTcpSocket> socket_;
  Clock::time_point deadline_;
};

}  // namespace tarnell::device
