// The host-protocol client against a small scripted server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/adb_device.h"
#include "sim/adb/socket_io.h"
#include "tests/support/case_names.h"

using namespace tarnell::device;
using namespace tarnell::sim;

namespace {

using namespace std::chrono_literals;

// Accepts one connection, keeps what it receives, and answers with `pieces`
// (sent one by one, a short pause between), then closes or stays silent.
class ScriptedServer {
 public:
  // Port 0 lets the system pick a free port, which address() then reads back from the listener.
  // The thread starts in the constructor's body and not in the initialiser list, because Serve
  // uses mutex_ and received_, which are declared after thread_ and would not be built yet.
  ScriptedServer(std::vector<std::string> pieces, bool silent_after = false)
      : listener_(*ListenLoopback(0)), pieces_(std::move(pieces)), silent_after_(silent_after) {
    thread_ = std::thread([this] { Serve(); });
  }
  // The sockets are shut down first so that an accept or receive still blocking in the server
  // thread returns. The handles are closed only after the join, since the thread uses them until
  // it ends.
  ~ScriptedServer() {
    ShutdownSocket(listener_);
    if (connection_) ShutdownSocket(*connection_);
    thread_.join();
    CloseSocket(listener_);
    if (connection_) CloseSocket(*connection_);
  }
  AdbServerAddress address() const { return {"127.0.0.1", LocalPort(listener_)}; }
  // Returns a copy made under the lock, because the reader thread may still be appending.
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void Serve() {
    auto accepted = AcceptConnection(listener_);
    if (!accepted) return;
    connection_ = *accepted;
    // Receiving has its own thread so that requests are recorded while the pieces go out; the
    // replies do not wait for a request. Reading one byte at a time puts each byte into received_
    // as soon as it arrives, without waiting for a larger buffer to fill.
    std::thread reader([this] {
      char c;
      while (ReceiveAll(*connection_, &c, 1)) {
        std::lock_guard lock(mutex_);
        received_ += c;
      }
    });
    for (const auto& piece : pieces_) {
      // The pause makes it likely that the client sees each piece as a separate read and has to
      // join a status such as "OK" and "AY" itself.
      std::this_thread::sleep_for(5ms);
      SendAll(*connection_, piece.data(), piece.size());
    }
    // Shutting down gives the client its end of stream and also ends the reader's loop. A silent
    // server skips this, so the reader runs on until the client closes or the destructor shuts the
    // connection down.
    if (!silent_after_) ShutdownSocket(*connection_);
    reader.join();
  }

  SocketHandle listener_;
  std::optional<SocketHandle> connection_;
  std::vector<std::string> pieces_;
  bool silent_after_;
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};

// A host-protocol length-prefixed text.
std::string Framed(const std::string& text) {
  // Room for four hex digits and the closing zero. "closed by device" has 16 characters and gets
  // the prefix 0010.
  char length[5];
  std::snprintf(length, sizeof length, "%04zx", text.size());
  return length + text;
}

// Other exception types pass through to the test framework. When nothing is thrown the failure is
// recorded here, and the returned Other merely gives the function a value.
DeviceErrorKind KindOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const DeviceError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no DeviceError";
  return DeviceErrorKind::Other;
}

TEST(AdbHostConnection, DeviceListIsParsedFromLengthPrefixedAnswer) {
  const std::string list = "127.0.0.1:16384\tdevice\nemulator-5554\toffline\n";
  // Status, length and list are each cut in two. The length 2d is 45 in decimal: 23 bytes for the
  // first line and 22 for the second, tabs and line breaks included.
  ScriptedServer server({"OK", "AY", "00", "2d", list.substr(0, 10), list.substr(10)});
  const auto devices = ListAdbDevices(server.address());
  ASSERT_EQ(list.size(), 0x2du);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].serial, "127.0.0.1:16384");
  EXPECT_EQ(devices[0].state, "device");
  EXPECT_EQ(devices[1].serial, "emulator-5554");
  EXPECT_EQ(devices[1].state, "offline");
  // The request carries the same kind of prefix: 000c is 12, the length of "host:devices".
  EXPECT_EQ(server.received(), "000chost:devices");
}

TEST(AdbHostConnection, ShellSwitchesTransportThenReadsToEndOfStream) {
  // The first OKAY answers the transport request and the second the shell service. The output
  // after them has no length, so only the close of the connection ends it.
  ScriptedServer server({"OKAY", "OKAY", "line 1\r\n", "line 2\n"});
  AdbDevice device("127.0.0.1:16384", server.address());
  EXPECT_EQ(device.Shell("input tap 1 2", 2s), "line 1\r\nline 2\n");
  EXPECT_EQ(server.received(), Framed("host:transport:127.0.0.1:16384") + Framed("shell:input tap 1 2"));
}

TEST(AdbHostConnection, CaptureIsBinarySafe) {
  // The explicit length of 18 is needed because the text holds zero bytes, at the first of which a
  // plain C string would end.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
  // Both statuses arrive in one piece, so reading the first must not swallow the second.
  ScriptedServer server({"OKAYOKAY", png});
  AdbDevice device("s", server.address());
  const auto bytes = device.ScreenCapture();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);
  EXPECT_NE(server.received().find(Framed("exec:screencap -p")), std::string::npos);
}

TEST(AdbHostConnection, ReadsAnswersOfAnySizeIntoOneBufferInTurn) {
  // Megabytes in pieces, larger than the room asked for and than the socket's
  // own buffer; then a short answer into the same memory.
  std::string large(3'000'000, '\0');
  // The values repeat every 251 bytes, which does not divide the piece size of 700,000, so a piece
  // lost or out of place would change the text.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  const std::vector<std::string> answers = {large, "short"};
  ReceiveBuffer buffer;
  for (const std::string& answer : answers) {
    std::vector<std::string> pieces = {"OKAY"};
    // The large answer makes four full pieces and a last one of 200,000 bytes; "short" makes a
    // single piece.
    for (std::size_t at = 0; at < answer.size(); at += 700'000) pieces.push_back(answer.substr(at, 700'000));
    ScriptedServer server(pieces);
    // The limit is a point in time and not a duration, so it is worked out anew for each
    // connection.
    AdbHostConnection connection(server.address(), AdbHostConnection::Clock::now() + 10s);
    // No transport request comes first here, so the script needs only one OKAY.
    connection.Request("exec:screencap");
    // The buffer has to grow far beyond the 1000 bytes asked for. In the second round it must show
    // only the 5 bytes of "short" and nothing left from the 3,000,000 before.
    connection.ReadToEnd(buffer, 1000);
    EXPECT_EQ(std::string(buffer.bytes().begin(), buffer.bytes().end()), answer) << answer.size() << " bytes";
  }
}

struct FailureCase {
  const char* name;
  std::vector<std::string> reply;
  // Decides how the reply ends: false closes the stream after the last piece, true leaves the
  // client waiting until its time runs out.
  bool silent_after;
  DeviceErrorKind kind;
  const char* text;  // part of the failure's text
};

class AdbHostFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AdbHostFailure, MapsOntoItsKind) {
  const FailureCase& c = GetParam();
  ScriptedServer server(c.reply, c.silent_after);
  AdbDevice device("127.0.0.1:16384", server.address());
  try {
    // A silent server is noticed only when this limit has passed, so it sets how long those cases
    // take.
    device.Shell("echo", 300ms);
    FAIL() << "no failure";
  } catch (const DeviceError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
  }
}

// The replies break off at successive stages: in the first status, in its failure text, at the
// second status and in the output. "OK" and then a close leaves 2 of the 4 status bytes, which the
// error has to say; "zzzz" stands where four hex digits belong.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdbHostFailure,
    ::testing::Values(
        FailureCase{"FailOnTransport",
                    {"FAIL", Framed("device '127.0.0.1:16384' not found")},
                    false,
                    DeviceErrorKind::ClientFailure,
                    "not found"},
        FailureCase{"FailOnService",
                    {"OKAY", "FAIL" + Framed("closed by device")},
                    false,
                    DeviceErrorKind::ClientFailure,
                    "closed by device"},
        FailureCase{"MalformedStatus", {"OKAX"}, false, DeviceErrorKind::ClientFailure, "OKAX"},
        FailureCase{"MalformedFailLength", {"FAILzzzz"}, false, DeviceErrorKind::ClientFailure, "length"},
        FailureCase{"EndOfStreamInStatus", {"OK"}, false, DeviceErrorKind::ConnectionReset, "2 of 4"},
        FailureCase{"SilenceBeforeStatus", {}, true, DeviceErrorKind::Timeout, ""},
        FailureCase{"SilenceInOutput", {"OKAYOKAY", "partial"}, true, DeviceErrorKind::Timeout, ""}),
    tarnell::tests::ByCaseName());

TEST(AdbHostConnection, NoServerListeningIsAConnectionReset) {
  // Listening for a moment and closing again yields a port number that was free just now, so that
  // connecting to it should be refused.
  const auto listener = *ListenLoopback(0);
  const std::uint16_t port = LocalPort(listener);
  CloseSocket(listener);
  AdbDevice device("s", {"127.0.0.1", port});
  EXPECT_EQ(KindOf([&] { device.Shell("echo", 1s); }), DeviceErrorKind::ConnectionReset);
  EXPECT_EQ(KindOf([&] { ListAdbDevices({"127.0.0.1", port}); }), DeviceErrorKind::ConnectionReset);
}

}  // namespace
