// The whole device link against Debian's real adb server and the ADB test
// device: connection recovery, the host-protocol client, the primitives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QTcpSocket>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <thread>

#include "device/device_primitives.h"
#include "device/emulator_control.h"
#include "sim/adb/adb_test_device.h"
#include "sim/adb/fixed_frame_handler.h"
#include "sim/virtual_clock.h"
#include "tests/kit/adb_server_environment.h"
#include "tests/kit/log_capture.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr auto kPort = AdbServerEnvironment::kTestDevicePort;
// The form in which an ADB server lists a device connected over TCP.
const std::string kSerial = "127.0.0.1:" + std::to_string(kPort);

// A client whose own time limit does not work, so only the watchdog is left.
class NoLimitDevice final : public DeviceHandle {
 public:
  explicit NoLimitDevice(std::shared_ptr<DeviceHandle> inner) : inner_(std::move(inner)) {}
  std::string Serial() const override { return inner_->Serial(); }
  // Ignores the caller's limit and passes 60 s on, so the inner client sits through a hang that it
  // would otherwise end itself.
  std::string Shell(const std::string& command, std::chrono::milliseconds) override {
    return inner_->Shell(command, 60s);
  }
  std::vector<std::uint8_t> ScreenCapture() override { return inner_->ScreenCapture(); }

 private:
  std::shared_ptr<DeviceHandle> inner_;
};

bool PortAnswers(std::uint16_t port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  return socket.waitForConnected(200);
}

void WriteScript(const fs::path& path, const std::string& body) {
  // The stream is a temporary and closes at the end of this statement. The script is thus fully
  // written, and no longer open for writing, before it gets its execute permission and is run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

// The recovery waits for processes to come up; the test device is up in
// milliseconds, so a wait ends as soon as its port answers.
class PortWaitClock final : public Clock {
 public:
  double Now() override { return system_.Now(); }
  // The requested time stays the upper bound. If the port already answers, the wait returns at
  // once.
  void Sleep(double seconds) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && !PortAnswers(kPort)) std::this_thread::sleep_for(20ms);
  }

 private:
  SystemClock system_;
};

class DeviceLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulator_folder_ = adb_.folder() / "emulator";
    fs::create_directories(emulator_folder_);
    // Stands in for the emulator's own adb and hands its arguments unchanged to the real one; the
    // quoted "$@" keeps arguments with spaces whole.
    WriteScript(emulator_folder_ / "HD-Adb.exe", "exec '" + adb_.adb().string() + "' \"$@\"");
    // exec keeps the process id, so the id written first is that of the test device itself, which
    // TearDown needs. The files pid and commands.txt have relative paths: the tests read them from
    // emulator_folder_, so the launcher has to start the script in that folder.
    WriteScript(emulator_folder_ / "HD-Player.exe", "echo $$ > pid\nexec '" TARNELL_TESTDEVICE "' --port " +
                                                        std::to_string(kPort) + " --record commands.txt");
    setting_.options.emupath = (emulator_folder_ / "HD-Player.exe").string();
    setting_.options.adbport = kPort;
  }

  // The launcher's device is this test's own process: end it whatever the outcome.
  void TearDown() override {
    // Stays 0 when no launcher ran and the file is missing. The check below matters because kill
    // with pid 0 would signal this test's whole process group.
    pid_t pid = 0;
    std::ifstream(emulator_folder_ / "pid") >> pid;
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Signal 0 sends nothing and only asks whether the process still exists. The wait, up to 250 *
    // 20 ms = 5 s, keeps the port from being taken when the next test starts.
    for (int i = 0; i < 250 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(20ms);
  }

  // The device must listen before the server is told to connect to it. The function returns void
  // because the ASSERT macros require it.
  void StartDevice() {
    ASSERT_TRUE(device_.Start(kPort));
    ASSERT_TRUE(adb_.ConnectDevice(kPort));
  }

  // Two clocks are at work: pauses of the primitives run on the virtual clock and take no real
  // time, while the recovery waits on env_'s clock for real processes.
  DevicePrimitives Primitives() { return DevicePrimitives(setting_, clock_, MakeConnector(env_)); }

  // The order of the members counts: png_ goes into handler_ and handler_ into device_. The server
  // environment comes first and so is destroyed after the device.
  AdbServerEnvironment adb_;
  fs::path emulator_folder_;
  std::vector<std::uint8_t> png_ = MakeTestFramePng();
  std::shared_ptr<FixedFrameHandler> handler_ = std::make_shared<FixedFrameHandler>(png_);
  AdbTestDevice device_{handler_};
  FarmConfig setting_;
  ConnectionEnv env_ = SystemConnectionEnv(std::make_shared<PortWaitClock>());
  std::shared_ptr<VirtualClock> clock_ = std::make_shared<VirtualClock>();
  LogCapture log_;
};

TEST_F(DeviceLinkTest, ConnectsAndFindsTheDeviceByItsSerial) {
  StartDevice();
  const auto handle = CheckRestartConnectADB(setting_, env_);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->Serial(), kSerial);
  EXPECT_THAT(log_.Messages(), Contains("成功连接到模拟器"));
  EXPECT_THAT(log_.Messages(), Contains("成功获取设备对象: " + kSerial));
}

TEST_F(DeviceLinkTest, ShellAndCaptureRoundTrip) {
  StartDevice();
  setting_.run.adbdevice = CheckRestartConnectADB(setting_, env_);
  ASSERT_TRUE(setting_.run.adbdevice);
  DevicePrimitives run = Primitives();
  const auto clock_text = run.DeviceShell("date +%s.%N");
  ASSERT_TRUE(clock_text);
  // The device answers with a real time of day, so the reading must lie within 5 s of this
  // machine's clock.
  EXPECT_NEAR(std::stod(*clock_text),
              std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(), 5);
  EXPECT_TRUE(run.Press(Position{450, 800}));

  // The raw bytes must arrive unchanged first; only then does the decoded frame say something
  // about ScreenShot itself.
  EXPECT_EQ(setting_.run.adbdevice->ScreenCapture(), png_);
  const cv::Mat frame = run.ScreenShot();
  const cv::Mat expected = cv::imdecode(png_, cv::IMREAD_COLOR);
  ASSERT_EQ(frame.size(), expected.size());
  // The largest difference of a single channel value is 0, so the frames are identical. The sizes
  // are asserted before because cv::norm throws when they differ.
  EXPECT_EQ(cv::norm(frame, expected, cv::NORM_INF), 0);
  EXPECT_THAT(handler_->Commands(), Contains("input tap 450 800"));
}

TEST_F(DeviceLinkTest, HungCommandTimesOutReconnectsAndGivesAbsent) {
  StartDevice();
  setting_.run.adbdevice = CheckRestartConnectADB(setting_, env_);
  device_.HangNext("input tap");
  DevicePrimitives run = Primitives();
  // Absent even though the reconnect succeeds: the command is not sent again, and the caller has
  // to decide what to do.
  EXPECT_EQ(run.DeviceShell("input tap 1 2"), std::nullopt);
  EXPECT_THAT(log_.Messages(), Contains("ADB异常(TimeoutError)，尝试重启服务..."));
  EXPECT_THAT(log_.Messages(), Contains("ADB服务重启成功，设备重新连接"));
  // An empty output is a success and differs from an absent one; it shows that the new handle
  // works.
  EXPECT_EQ(run.DeviceShell("echo"), "");
}

TEST_F(DeviceLinkTest, WatchdogEndsACommandTheClientCannotEnd) {
  StartDevice();
  // Only this first handle is wrapped. The watchdog's message must come in addition to the same
  // timeout recovery that the client's own limit leads to.
  setting_.run.adbdevice = std::make_shared<NoLimitDevice>(CheckRestartConnectADB(setting_, env_));
  device_.HangNext("input tap");
  DevicePrimitives run = Primitives();
  EXPECT_EQ(run.DeviceShell("input tap 1 2"), std::nullopt);
  EXPECT_THAT(log_.Messages(), Contains("外部检测: ADB命令执行超时"));
  EXPECT_THAT(log_.Messages(), Contains("ADB异常(TimeoutError)，尝试重启服务..."));
  EXPECT_THAT(log_.Messages(), Contains("ADB服务重启成功，设备重新连接"));
}

TEST_F(DeviceLinkTest, DeviceDroppingMidCaptureLeadsToAReconnect) {
  StartDevice();
  setting_.run.adbdevice = CheckRestartConnectADB(setting_, env_);
  // Cuts the link after a third of the PNG, so the capture fails with part of the image already
  // sent.
  device_.DropNext("screencap", png_.size() / 3);
  DevicePrimitives run = Primitives();
  EXPECT_TRUE(run.ScreenShot().empty());
  EXPECT_THAT(log_.Messages(), Contains("adb重启中..."));
  EXPECT_THAT(log_.Messages(), Contains("ADB服务重启成功，设备重新连接"));
  // A dropped network device stays offline until the server has it back.
  ASSERT_TRUE(adb_.ConnectDevice(kPort, 30s));
  EXPECT_EQ(run.ScreenShot().rows, 1600);
}

// StartDevice is left out on purpose: nothing listens on the port, so the recovery has to run the
// HD-Player.exe script, whose process becomes the device.
TEST_F(DeviceLinkTest, FirstConnectWhileTheDeviceIsDownStartsItThroughTheLauncher) {
  const auto handle = CheckRestartConnectADB(setting_, env_);
  ASSERT_TRUE(handle);
  EXPECT_THAT(log_.Messages(), Contains("模拟器未运行，尝试启动..."));
  EXPECT_THAT(log_.Messages(), Contains("启动模拟器: " + setting_.options.emupath));
  // "connected" comes before the device has finished its handshake.
  ASSERT_TRUE(adb_.ConnectDevice(kPort));
  EXPECT_EQ(handle->Shell("input keyevent KEYCODE_BACK", 5s), "");
  std::ifstream commands(emulator_folder_ / "commands.txt");
  std::string first;
  std::getline(commands, first);
  // The command reached the launched device, and it was the first one recorded there, so
  // connecting sent no shell command before it.
  EXPECT_EQ(first, "input keyevent KEYCODE_BACK");
}

}  // namespace
