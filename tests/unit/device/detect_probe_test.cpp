// Detection's probe through the program's own ADB client and Debian's adb
// server, against two simulated devices on two of MuMu's instance ports:
// one portrait, one at 1600 x 900.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpSocket>
#include <thread>

#include "device/detect/detection.h"
#include "sim/sim_game.h"
#include "tests/kit/adb_server_environment.h"

using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// MuMu's instance ports are 32 apart, so these belong to instances 0 and 1 and detection tries
// them without configuration.
constexpr std::uint16_t kPortrait = 16384, kLandscape = 16416;

// Shows only that something accepts a TCP connection within 200 ms; no ADB handshake takes place.
bool Listens(std::uint16_t port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  return socket.waitForConnected(200);
}

// A simulated device of this test's own, ended by its process when the test ends.
class SimulatedDevice {
 public:
  SimulatedDevice(std::uint16_t port, const QStringList& more) {
    process_.start(TARNELL_SIM, QStringList{"--port", QString::number(port)} + more);
    process_.waitForStarted();
    // A started process may not listen yet, so the port is polled with 50 ms pauses, at most 100
    // times. Running out of tries is not reported here; the test's own expectations then fail.
    for (int i = 0; i < 100 && !Listens(port); ++i) std::this_thread::sleep_for(50ms);
  }
  // Waiting after the kill lets the port become free before the next test's fixture starts a
  // device on it.
  ~SimulatedDevice() {
    process_.kill();
    process_.waitForFinished();
  }

 private:
  QProcess process_;
};

// Members are built in this order and destroyed in reverse, so the ADB server environment is there
// before both devices and outlives them. Each test gets its own set.
class DetectProbe : public ::testing::Test {
 protected:
  AdbServerEnvironment adb_;
  SimulatedDevice portrait_{kPortrait, {}};
  SimulatedDevice landscape_{kLandscape, {"--screen", "1600x900"}};
  DetectEnv env_;  // no processes, installs or files: only the ports and the server
};

TEST_F(DetectProbe, FindsBothDevicesAndSaysTheLandscapeOneNeedsPortrait) {
  const std::vector<DetectedDevice> devices = DetectDevices(env_, tarnell::sim::kSimGamePackage);
  // Detection also lists candidate ports where nothing runs, so the count is only a lower bound.
  // The loop below checks that those further entries are silent.
  ASSERT_GE(devices.size(), 2u);
  const DetectedDevice &first = devices[0], &second = devices[1];
  EXPECT_EQ(first.candidate.port, kPortrait);
  EXPECT_EQ(first.candidate.source, "MuMu实例0");
  EXPECT_TRUE(first.probe.answers);
  EXPECT_EQ(first.probe.serial, "127.0.0.1:16384");
  EXPECT_EQ(first.probe.screen, (ScreenSize{900, 1600}));
  EXPECT_TRUE(first.probe.game_installed);
  EXPECT_EQ(Verdict(first), "可用");
  EXPECT_TRUE(Usable(first));

  EXPECT_EQ(second.candidate.port, kLandscape);
  EXPECT_TRUE(second.probe.answers);
  EXPECT_EQ(second.probe.screen, (ScreenSize{1600, 900}));
  EXPECT_TRUE(second.probe.game_installed);
  EXPECT_EQ(Verdict(second), "模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 (当前为横屏).");
  EXPECT_FALSE(Usable(second));
  for (std::size_t i = 2; i < devices.size(); ++i)
    EXPECT_FALSE(devices[i].probe.answers) << devices[i].candidate.port;

  EXPECT_EQ(BestChoice(devices)->candidate.port, kPortrait);
  // Answering is enough here: the landscape device is listed although it is not usable.
  EXPECT_THAT(AnsweringPorts(env_), ElementsAre(kPortrait, kLandscape));
}

TEST_F(DetectProbe, AGameThatIsNotInstalledAndASilentPortAreSaidSo) {
  const ProbeResult other_game = ProbePort(kPortrait, "com.example.other");
  EXPECT_TRUE(other_game.answers);
  EXPECT_FALSE(other_game.game_installed);
  // The port of MuMu's instance 2, on which this fixture starts nothing.
  const ProbeResult silent = ProbePort(16448, tarnell::sim::kSimGamePackage);
  EXPECT_FALSE(silent.answers);
  EXPECT_EQ(silent.failure, "端口无应答");
}

}  // namespace
