// Setting up with the real program through Debian's adb server: `tarnell
// --detect` finds two simulated emulators on MuMu's first two instance ports
// and says which needs portrait; a run on a 1600 x 900 screen says so once
// and goes on to its relaunch; a wrong port of a running emulator is named
// once, with the port that answers, and the emulator is not started again.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpSocket>
#include <iostream>
#include <thread>

#include "tests/kit/loopback_only.h"
#include "tests/support/headless_farm_test.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

// The detect test builds two farms of its own around one shared adb environment; the two fixture
// tests each drive a single farm and read its log. Listens and StartEmulator get a simulated game
// up before the program goes looking for it, and Listens also shows when both games are gone. This
// second port plays two parts: a real emulator answers on it in the detect test, while in the last
// test nothing does, which makes it the wrong setting.
constexpr std::uint16_t kSecondPort = 16416;

// A plain TCP connect, so the answer doesn't depend on adb. It blocks for at most 200 ms.
bool Listens(std::uint16_t port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  return socket.waitForConnected(200);
}

// Starts the farm's emulator launcher as a user would, and waits for its game's port.
bool StartEmulator(const HeadlessFarm& farm) {
  // Detached, the launcher leaves no process object to watch, so the open port is the sign that
  // the game is up.
  if (!QProcess::startDetached(QString::fromStdString((farm.emulator() / "MuMuPlayer.exe").string()), {},
                               QString::fromStdString(farm.emulator().string())))
    return false;
  // The sleeps alone add up to 10 s; if each connect also used its full 200 ms, the wait would
  // reach 50 s.
  for (int i = 0; i < 200; ++i) {
    if (Listens(farm.port())) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Counts matches that don't overlap: "aa" is found twice in "aaaa". The part must not be empty, or
// the search would stay at one position forever.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(DetectEndToEnd, ListsBothEmulatorsAndSaysWhichNeedsPortrait) {
  // The expected output lists exactly which ports answer, so a foreign listener, say on 5555,
  // would change it.
  if (!InLoopbackOnlyNamespace()) GTEST_SKIP() << "no network namespace with loopback only can be made here";
  auto adb = std::make_shared<AdbServerEnvironment>();
  HeadlessFarm portrait(adb, "portrait", HeadlessFarm::kPort), landscape(adb, "landscape", kSecondPort);
  ASSERT_EQ(portrait.MakeEmulator({}), "");
  ASSERT_EQ(landscape.MakeEmulator({"--screen", "1600x900"}), "");
  ASSERT_TRUE(StartEmulator(portrait));
  ASSERT_TRUE(StartEmulator(landscape));

  // A new user: an empty folder, no settings yet.
  const auto folder = adb->folder() / "new-user";
  std::filesystem::create_directories(folder);
  QProcess detect;
  detect.setWorkingDirectory(QString::fromStdString(folder.string()));
  detect.start(QString::fromStdString(FarmBinaries::ThisBuild().program.string()), {"--detect"});
  ASSERT_TRUE(detect.waitForFinished(120000));
  const std::string out = detect.readAllStandardOutput().toStdString();
  std::cout << "tarnell --detect:\n" << out << detect.readAllStandardError().toStdString();
  EXPECT_EQ(detect.exitCode(), 0);

  // Each row names the emulator whose process listens at its port.
  const std::string portrait_emulator = (portrait.emulator() / "MuMuPlayer.exe").string(),
                    landscape_emulator = (landscape.emulator() / "MuMuPlayer.exe").string();
  const auto first = out.find("16384  MuMu实例0  900x1600  已安装  可用");
  const auto second = out.find(
      "16416  MuMu实例1  1600x900  已安装  模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 "
      "(当前为横屏).  " +
      landscape_emulator + "\n");
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second);
  // The path must end a line between the two rows' starts, which ties it to the first row. The
  // recommendation also holds this path, but a full stop follows it there.
  EXPECT_NE(out.find(portrait_emulator + "\n", first), std::string::npos) << out;
  EXPECT_LT(out.find(portrait_emulator + "\n", first), second) << out;
  // The instance ports run in steps of 32 from 16384 to 16608. With 16384 and 16416 answering, six
  // of the eight remain, followed by 7555 and 5555.
  EXPECT_NE(out.find("未应答的端口: 16448, 16480, 16512, 16544, 16576, 16608, 7555, 5555"), std::string::npos)
      << out;
  EXPECT_NE(out.find("推荐: 端口16384, 模拟器" + portrait_emulator + ". 在面板中点\"自动检测\"可选择并保存."),
            std::string::npos)
      << out;
  // Detection only recommends: it must leave no settings behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "config.json"));

  // Without a usable device it says so and ends with 1.
  portrait.KillSimulatedGame();
  landscape.KillSimulatedGame();
  // A port still open would let the next detection find a device, so both must be closed first.
  for (int i = 0; i < 100 && (Listens(HeadlessFarm::kPort) || Listens(kSecondPort)); ++i)
    std::this_thread::sleep_for(50ms);
  // The same process object keeps its working directory, so this run also starts in the new user's
  // folder.
  detect.start(QString::fromStdString(FarmBinaries::ThisBuild().program.string()), {"--detect"});
  ASSERT_TRUE(detect.waitForFinished(120000));
  const std::string none = detect.readAllStandardOutput().toStdString();
  EXPECT_EQ(detect.exitCode(), 1) << none;
  EXPECT_NE(none.find("没有可用的设备"), std::string::npos) << none;
}

class SetupEndToEnd : public HeadlessFarmTest {};

TEST_F(SetupEndToEnd, ALandscapeScreenIsReportedOnceAtTheStartAndTheRunGoesOnToItsRelaunch) {
  if (IsSkipped()) return;
  ASSERT_EQ(farm_->MakeEmulator({"--screen", "1600x900"}), "");
  ASSERT_TRUE(farm_->Start(farm_->Settings()));
  const std::string advice = "模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 (当前为横屏).";
  // The advice gives width by height, the capture's shape gives height first: 1600x900 and (900,
  // 1600, 3) are the same landscape screen.
  const auto relaunch =
      WaitForLines({"成功获取设备对象: 127.0.0.1:16384", advice, "截图尺寸错误: 当前(900, 1600, 3), 为横屏.",
                    "因为外部设置, 跳过了重启前截图.", "Kelvane, 启动!"},
                   120s);
  ASSERT_NE(relaunch, std::string::npos);
  const std::string log = Log();
  const auto at = log.find(advice);
  // Steps back to the start of the advice's line, where the level stands. With no newline before
  // it, npos + 1 wraps to 0, the start of the log.
  const auto line = log.rfind('\n', at) + 1;
  EXPECT_NE(log.substr(line, at - line).find(" - ERROR - "), std::string::npos) << log;
  EXPECT_EQ(Count(log, advice), 1u) << log;
  std::cout << log.substr(line, relaunch - line) << "\n";
}

TEST_F(SetupEndToEnd, AWrongPortOfARunningEmulatorIsNamedOnceAndTheEmulatorIsNotStartedAgain) {
  if (IsSkipped()) return;
  ASSERT_EQ(farm_->MakeEmulator({}), "");
  // Started by the test, not the program, so any start line in the log would mean a second launch.
  ASSERT_TRUE(StartEmulator(*farm_));
  const auto game = farm_->SimulatedGamePid();
  auto settings = farm_->Settings();
  settings["_ADBPORT"] = kSecondPort;
  ASSERT_TRUE(farm_->Start(settings));
  const std::string named = "模拟器" + settings["_EMUPATH"].get<std::string>() +
                            "正在运行, 但端口16416没有应答, 请检查adb端口设置. 有应答的端口: 16384";
  // Waiting for a failure after the fourth attempt gives the program several chances to repeat the
  // message, which makes the count of one meaningful.
  const auto after = WaitForLines({"开始尝试连接adb. 次数:1/20...", named, "无法连接. 检查adb端口.",
                                   "开始尝试连接adb. 次数:4/20...", "无法连接. 检查adb端口."},
                                  90s);
  ASSERT_NE(after, std::string::npos);
  const std::string log = Log();
  EXPECT_EQ(Count(log, named), 1u) << log;
  EXPECT_EQ(log.find("模拟器未运行，尝试启动..."), std::string::npos) << log;
  EXPECT_EQ(log.find("启动模拟器: "), std::string::npos) << log;
  // An unchanged process id shows that the game was not restarted, whatever the log says.
  EXPECT_EQ(farm_->SimulatedGamePid(), game);
  std::cout << log.substr(0, after) << "\n";
}

}  // namespace
