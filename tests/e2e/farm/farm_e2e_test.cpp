// The real program farming the simulated game in real time: `tarnell
// --headless` against tarnell-sim through Debian's adb server. Everything runs
// in a network namespace of its own with only loopback up, so the program's
// update check cannot leave the machine; where namespaces are not allowed the
// test is skipped.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/adb_server_environment.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool g_isolated = false;

// Must run while the process has a single thread.
bool EnterLoopbackOnlyNetwork() {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::snprintf(request.ifr_name, IFNAMSIZ, "lo");
  const bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags |= IFF_UP | IFF_RUNNING) &&
                  ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return up;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FarmEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_isolated) GTEST_SKIP() << "no network namespace with loopback only can be made here";
    adb_ = std::make_unique<AdbServerEnvironment>();
    work_ = adb_->folder() / "work";
    emulator_ = adb_->folder() / "emulator";
    fs::create_directories(work_);
    QProcess make;
    make.start("bash", {MAKE_EMULATOR_FOLDER, QString::fromStdString(emulator_.string()), TARNELL_SIM, "--port",
                        "16384", "--seed", "11", "--encounters", "0.05"});
    ASSERT_TRUE(make.waitForFinished(20000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    const nlohmann::ordered_json settings = {
        {"_FARMTARGET_TEXT", "苔藓地窖(模拟)"}, {"_FARMTARGET", "mossyCellar"}, {"_SMARTDISARMCHEST", true},
        {"_WHOWILLOPENIT", 0},   {"_SKIPCOMBATRECOVER", false}, {"_SKIPCHESTRECOVER", false},
        {"_SYSTEMAUTOCOMBAT", false}, {"_AOE_ONCE", false}, {"_AUTO_AFTER_AOE", false},
        {"_ACTIVE_REST", true}, {"_RESTINTERVEL", 0}, {"_KARMAADJUST", "+0"},
        {"LAST_VERSION", "1.7.13"}, {"LATEST_VERSION", nullptr},
        {"_EMUPATH", (emulator_ / "MuMuPlayer.exe").string()}, {"_ADBPORT", 16384},
        {"_SPELLSKILLCONFIG", nlohmann::ordered_json::array({"KANTIOS", "LAHALITO", "FPS"})}};
    std::ofstream(work_ / "config.json") << settings.dump(4);

    program_.setWorkingDirectory(QString::fromStdString(work_.string()));
    program_.start(TARNELL_PROGRAM, {"--headless", "--config", "config.json"});
    ASSERT_TRUE(program_.waitForStarted(10000));
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
      if (!program_.waitForFinished(15000)) program_.kill();
      program_.waitForFinished(5000);
    }
    KillSimulatedGame();
  }

  // The simulated game the launcher started, by the id it wrote.
  bool KillSimulatedGame() {
    std::ifstream pid_file(emulator_ / "tarnell-sim.pid");
    pid_t pid = 0;
    if (!(pid_file >> pid) || pid <= 0) return false;
    return ::kill(pid, SIGKILL) == 0;
  }

  std::string Log() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work_ / "logs", ec)) {
      if (entry.path().filename().string().starts_with("log_")) return ReadText(entry.path());
    }
    return {};
  }

  bool WaitForLog(const std::string& text, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(1s);
    }
    return false;
  }

  std::unique_ptr<AdbServerEnvironment> adb_;
  fs::path work_, emulator_;
  QProcess program_;
};

TEST_F(FarmEndToEnd, FarmsLapsAndCarriesOnAfterTheGameDiesMidLap) {
  ASSERT_TRUE(WaitForLog("已完成1次\"苔藓地窖(模拟)\"地下城.", 600s)) << Log();
  ASSERT_TRUE(WaitForLog("已完成2次\"苔藓地窖(模拟)\"地下城.", 600s)) << Log();
  const std::string two_laps = Log();
  EXPECT_NE(two_laps.find("累计开箱"), std::string::npos);

  // Into the third lap: the game dies; the link is repaired and the launcher starts it again.
  ASSERT_TRUE(WaitForLog("当前状态(地下城)", 120s));
  std::this_thread::sleep_for(5s);
  ASSERT_TRUE(KillSimulatedGame());
  ASSERT_TRUE(WaitForLog("已完成3次\"苔藓地窖(模拟)\"地下城.", 900s)) << Log();
  EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace

int main(int argc, char** argv) {
  g_isolated = EnterLoopbackOnlyNetwork();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
