// tarnell-sim through Debian's real adb server: the screen arrives as a
// portrait PNG and taps sent with adb change it as the model says; its
// capture options shape the raw dump and the answer to gzip.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <QProcess>
#include <opencv2/imgcodecs.hpp>

#include "tests/kit/adb_server_environment.h"
#include "tests/unit/sim/sim_fixture.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// /proc/self/exe links to the running test binary, so the simulator is found beside it whatever
// the working directory is.
std::filesystem::path BinaryFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

class SimAdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_.setProgram(QString::fromStdString((BinaryFolder() / "tarnell-sim").string()));
    // The fixed seed makes the game's chance repeatable; a derived fixture's options come after
    // the common ones.
    sim_.setArguments(
        QStringList{"--port", QString::number(AdbServerEnvironment::kTestDevicePort), "--seed", "3"} +
        ExtraArguments());
    sim_.start();
    ASSERT_TRUE(sim_.waitForStarted(5000));
    // The simulator's first output line is the sign that it listens; connecting adb before that
    // could fail. The port spelled out in this line and in serial_ has to equal kTestDevicePort.
    ASSERT_TRUE(sim_.waitForReadyRead(10000));
    ASSERT_TRUE(sim_.readLine().contains("listens on 127.0.0.1:16384"));
    ASSERT_TRUE(adb_.ConnectDevice(AdbServerEnvironment::kTestDevicePort));
  }
  // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
  virtual QStringList ExtraArguments() const { return {}; }

  void TearDown() override {
    sim_.terminate();
    // Waits for the process to end, because the next test starts another one on the same port.
    sim_.waitForFinished(10000);
  }

  cv::Mat Capture() {
    // exec-out passes the bytes through without a terminal, which could alter line ends and spoil
    // the PNG.
    const AdbRun run = adb_.Adb({"-s", serial_, "exec-out", "screencap", "-p"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::uint8_t> png(run.out.begin(), run.out.end());
    return cv::imdecode(png, cv::IMREAD_COLOR);
  }

  void TapAt(cv::Point p) {
    const AdbRun run =
        adb_.Adb({"-s", serial_, "shell", "input", "tap", std::to_string(p.x), std::to_string(p.y)});
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }

  // The game takes input after a latency: captures until one shows the
  // template, the last capture when none did within the limit.
  cv::Mat CaptureShowing(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    cv::Mat frame = Capture();
    // The frame is searched before the clock is read, so at least one capture is judged and the
    // last may end a little past the limit. Callers must search the returned frame again, as it
    // may not show the template.
    while (!Find(frame, name) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      frame = Capture();
    }
    return frame;
  }

  AdbServerEnvironment adb_;
  QProcess sim_;
  const std::string serial_ = "127.0.0.1:16384";
};

TEST_F(SimAdbTest, ScreencapIsAPortraitPngOfTheCurrentScreenAndTapsChangeIt) {
  const cv::Mat town = Capture();
  ASSERT_EQ(town.size(), cv::Size(900, 1600));
  const auto inn = Find(town, "Inn");
  ASSERT_TRUE(inn);
  EXPECT_FALSE(Find(town, "Stay"));

  // The match's centre goes to the tap unchanged, so captures and input must share one coordinate
  // system.
  TapAt(*inn);
  const cv::Mat inside = CaptureShowing("Stay");
  EXPECT_TRUE(Find(inside, "Stay"));
  EXPECT_FALSE(Find(inside, "Inn"));

  const AdbRun back = adb_.Adb({"-s", serial_, "shell", "input", "keyevent", "KEYCODE_BACK"});
  EXPECT_EQ(back.exit_status, 0);
  EXPECT_TRUE(Find(CaptureShowing("Inn"), "Inn"));
}

TEST_F(SimAdbTest, AnswersTheRelaunchQueriesAndItsClock) {
  const AdbRun resolved =
      adb_.Adb({"-s", serial_, "shell", "cmd", "package", "resolve-activity", "--brief", kSimGamePackage});
  EXPECT_NE(resolved.out.find(kSimGameActivity), std::string::npos) << resolved.out;
  const AdbRun date = adb_.Adb({"-s", serial_, "shell", "date", "+%s.%N"});
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The simulator's clock must follow real time here; the 5 s also cover the time the command
  // itself takes.
  EXPECT_NEAR(std::stod(date.out), now, 5);
}

// A device from before Android 9, its dump in RGB_565, its shell without gzip.
class SimAdbOldDeviceTest : public SimAdbTest {
 protected:
  QStringList ExtraArguments() const override {
    return {"--raw-header", "12", "--raw-format", "4", "--gzip", "no"};
  }
};

TEST_F(SimAdbOldDeviceTest, CaptureOptionsShapeTheRawDumpAndTheGzipAnswer) {
  const AdbRun raw = adb_.Adb({"-s", serial_, "exec-out", "screencap"});
  ASSERT_EQ(raw.exit_status, 0) << raw.err;
  // Three 32-bit header words, then two bytes a pixel: 12 + 900 * 1600 * 2 = 2,880,012 bytes. The
  // assertion also keeps the reads below inside the buffer.
  ASSERT_EQ(raw.out.size(), 12u + 900 * 1600 * 2);
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, raw.out.data() + at, 4);  // little-endian, as on this machine
    return value;
  };
  EXPECT_EQ(word(0), 900u);
  EXPECT_EQ(word(4), 1600u);
  EXPECT_EQ(word(8), 4u);
  // The pipe is inside one argument, so the device's shell runs it and not the host's. The
  // complaint arrives where compressed data would be, so a reader has to tell them apart by
  // content.
  const AdbRun gzip = adb_.Adb({"-s", serial_, "exec-out", "screencap | gzip -1"});
  EXPECT_EQ(gzip.out, "/system/bin/sh: gzip: inaccessible or not found\n");
}

}  // namespace
