/*
 * Asks a port in steps, each tried only when the one before succeeded: a plain TCP connect, the
 * ADB server's connect, a wait for the state "device", then shell commands. ProbeAnswer does the
 * first three and ProbePort adds the last. A step that fails leaves its reason in `failure`, and a
 * DeviceError from the server or shell calls becomes such a reason too.
 */
#include "device/detect/probe.h"

#include <fmt/format.h>

#include <QTcpSocket>
#include <thread>

#include "common/trim.h"
#include "device/adb_device.h"
#include "device/device_handle.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr int kListenCheckMs = 500;
constexpr auto kConnectLimit = std::chrono::seconds(10);
constexpr auto kOnlineLimit = std::chrono::seconds(5);
constexpr auto kShellLimit = std::chrono::seconds(5);

// A closed port is told at once, without asking the server to connect.
bool Listens(std::uint16_t port) {
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", port);
  const bool listens = socket.waitForConnected(kListenCheckMs);
  socket.abort();
  return listens;
}

// "connected to ..." or "already connected to ..."; anything else is the failure.
std::optional<std::string> ServerConnect(const std::string& serial, const AdbServerAddress& server) {
  // One deadline, fixed before the request, spans both the request and the answer.
  AdbHostConnection connection(server, AdbHostConnection::Clock::now() + kConnectLimit);
  connection.Request("host:connect:" + serial);
  const std::string answer = Trim(connection.ReadLengthPrefixed());
  // An absent value means success here. A text like "failed to connect to" does not match, as it
  // lacks "connected".
  if (answer.find("connected to") != std::string::npos) return std::nullopt;
  return answer;
}

// The serial's state once it is "device", or the last state seen.
std::string WaitOnline(const std::string& serial, const AdbServerAddress& server) {
  const auto until = std::chrono::steady_clock::now() + kOnlineLimit;
  std::string state = "未列出";
  while (true) {
    for (const AdbDeviceEntry& entry : ListAdbDevices(server))
      if (entry.serial == serial) state = entry.state;
    // Checked after the listing, so the list is read at least once even when the limit has already
    // passed.
    if (state == "device" || std::chrono::steady_clock::now() >= until) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

bool NamesComponent(const std::string& resolve_output) {
  const std::string trimmed = Trim(resolve_output);
  // With no newline find_last_of gives npos, and npos + 1 wraps to 0, so a single line is searched
  // whole. Of two lines "priority=0" and "com.a/.Main" only the second is searched, and its slash
  // gives true.
  return trimmed.substr(trimmed.find_last_of('\n') + 1).find('/') != std::string::npos;
}

ProbeResult ProbeAnswer(std::uint16_t port, const AdbServerAddress& server) {
  ProbeResult result;
  result.serial = fmt::format("127.0.0.1:{}", port);
  if (!Listens(port)) {
    result.failure = "端口无应答";
    return result;
  }
  try {
    if (const auto failure = ServerConnect(result.serial, server)) {
      result.failure = *failure;
      return result;
    }
    const std::string state = WaitOnline(result.serial, server);
    if (state != "device") {
      result.failure = "设备状态: " + state;
      return result;
    }
    result.answers = true;
  } catch (const DeviceError& e) {
    result.failure = fmt::format("adb服务: {}", e.what());
  }
  return result;
}

ProbeResult ProbePort(std::uint16_t port, const std::string& package, const AdbServerAddress& server) {
  ProbeResult result = ProbeAnswer(port, server);
  if (!result.answers) return result;
  AdbDevice device(result.serial, server);
  try {
    result.screen = ParseWmSize(device.Shell("wm size", kShellLimit));
    result.game_installed =
        NamesComponent(device.Shell("cmd package resolve-activity --brief " + package, kShellLimit));
  } catch (const DeviceError& e) {
    // `answers` stays true, since the device did answer, and a screen already read is kept when
    // only the second command fails.
    result.failure = e.what();
  }
  return result;
}

}  // namespace tarnell::device
