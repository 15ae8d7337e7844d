// The ADB test device as Debian's real adb server and command-line client see it.
#include "sim/adb/adb_test_device.h"

#include <gtest/gtest.h>

#include "sim/adb/fixed_frame_handler.h"
#include "tests/kit/adb_server_environment.h"

using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

constexpr auto kPort = AdbServerEnvironment::kTestDevicePort;
// The adb server knows a network device by host and port, so this one text serves both as the -s
// argument and as the key for DeviceState.
const std::string kSerial = "127.0.0.1:" + std::to_string(kPort);

// Shell sends the command back inside its answer, so a test reads from the client's output exactly
// what reached the handler.
class EchoHandler final : public ServiceHandler {
 public:
  std::string Shell(const std::string& command) override { return "ran: " + command + "\n"; }
  std::vector<std::uint8_t> ScreenCapture(const std::string&) override { return png; }
  std::vector<std::uint8_t> png = MakeTestFramePng();
};

class AdbTestDeviceTest : public ::testing::Test {
 protected:
  // The device must listen before adb is told to connect to it. A failed assertion here keeps the
  // test body from running.
  void SetUp() override {
    ASSERT_TRUE(device_.Start(kPort));
    ASSERT_TRUE(adb_.ConnectDevice(kPort));
  }
  AdbServerEnvironment adb_;
  // Declared before device_, whose initialiser takes this pointer.
  std::shared_ptr<EchoHandler> handler_ = std::make_shared<EchoHandler>();
  AdbTestDevice device_{handler_};
};

TEST_F(AdbTestDeviceTest, ShellCommandReachesTheHandlerUnquoted) {
  const AdbRun run = adb_.Adb({"-s", kSerial, "shell", "input", "tap", "450", "800"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "ran: input tap 450 800\n");
  EXPECT_EQ(device_.Services().back(), "shell:input tap 450 800");
}

TEST_F(AdbTestDeviceTest, ScreenCaptureLargerThanOneMessageArrivesWhole) {
  // Guards the test itself: a picture of 262144 bytes or less would not show that a capture is put
  // together from several messages.
  ASSERT_GT(handler_->png.size(), 256u * 1024u);
  const AdbRun run = adb_.Adb({"-s", kSerial, "exec-out", "screencap", "-p"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, std::string(handler_->png.begin(), handler_->png.end()));
  // The client sends the argument on in quotes, so the service name holds '-p' and not -p.
  EXPECT_EQ(device_.Services().back(), "exec:screencap '-p'");
}

TEST_F(AdbTestDeviceTest, UnknownServiceIsRefusedAndTheDeviceStaysOnline) {
  const AdbRun run = adb_.Adb({"-s", kSerial, "reverse", "--list"});
  EXPECT_NE(run.exit_status, 0);
  // The refusal must end just that one request. The device's state and a further shell command
  // show that the connection outlived it.
  EXPECT_EQ(adb_.DeviceState(kSerial), "device");
  EXPECT_EQ(adb_.Adb({"-s", kSerial, "shell", "echo"}).out, "ran: echo\n");
}

}  // namespace
