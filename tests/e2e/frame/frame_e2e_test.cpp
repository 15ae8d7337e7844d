// The real program on the simulated game, in real time: `tarnell --headless`
// through Debian's adb server identifies the town and walks into the dungeon;
// a landscape frame makes it restart the game, and the run goes on.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/e2e/frame/loopback_only.h"
#include "tests/support/adb_server_environment.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool g_isolated = false;

class FrameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_isolated) GTEST_SKIP() << "no network namespace with loopback only can be made here";
    adb_ = std::make_unique<AdbServerEnvironment>();
    work_ = adb_->folder() / "work";
    emulator_ = adb_->folder() / "emulator";
    fs::create_directories(work_);
    // The 12th capture comes after the town is identified, on the way into the dungeon or in it.
    const fs::path faults = adb_->folder() / "faults.txt";
    std::ofstream(faults) << "landscape capture 12\n";
    QProcess make;
    make.start("bash", {MAKE_EMULATOR_FOLDER, QString::fromStdString(emulator_.string()), TARNELL_SIM, "--port",
                        "16384", "--seed", "5", "--encounters", "0", "--faults",
                        QString::fromStdString(faults.string())});
    ASSERT_TRUE(make.waitForFinished(20000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    const nlohmann::ordered_json settings = {
        {"_FARMTARGET_TEXT", "苔藓地窖(模拟)"},
        {"_FARMTARGET", "mossyCellar"},
        {"_SMARTDISARMCHEST", false},
        {"_WHOWILLOPENIT", 0},
        {"_SKIPCOMBATRECOVER", false},
        {"_SKIPCHESTRECOVER", false},
        {"_SYSTEMAUTOCOMBAT", true},
        {"_AOE_ONCE", false},
        {"_AUTO_AFTER_AOE", false},
        {"_ACTIVE_REST", true},
        {"_RESTINTERVEL", 0},
        {"_KARMAADJUST", "+0"},
        {"_EMUPATH", (emulator_ / "MuMuPlayer.exe").string()},
        {"_ADBPORT", 16384},
        {"LAST_VERSION", "1.7.13"},
        {"LATEST_VERSION", nullptr},
        {"_SPELLSKILLCONFIG", nlohmann::ordered_json::array()},
    };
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
    // The simulated game the launcher started, by the id it wrote.
    std::ifstream pid_file(emulator_ / "tarnell-sim.pid");
    pid_t pid = 0;
    if (pid_file >> pid && pid > 0) ::kill(pid, SIGKILL);
  }

  std::string Log() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work_ / "logs", ec)) {
      if (!entry.path().filename().string().starts_with("log_")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    return {};
  }

  // Waits until the log holds `text` after the position `from`; the position after it, or npos.
  std::size_t WaitForLog(const std::string& text, std::chrono::seconds limit, std::size_t from = 0) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      const std::string log = Log();
      if (const auto at = log.find(text, from); at != std::string::npos) return at + text.size();
      std::this_thread::sleep_for(500ms);
    }
    return std::string::npos;
  }

  std::unique_ptr<AdbServerEnvironment> adb_;
  fs::path work_, emulator_;
  QProcess program_;
};

TEST_F(FrameEndToEnd, IdentifiesTheTownWalksIntoTheDungeonAndSurvivesALandscapeFrame) {
  const auto town = WaitForLog("下一状态: State.Inn", 120s);
  ASSERT_NE(town, std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态: State.Dungeon", 120s, town), std::string::npos) << Log();
  const auto landscape = WaitForLog("截图尺寸错误: 当前(900, 1600, 3), 为横屏.", 120s, town);
  ASSERT_NE(landscape, std::string::npos) << Log();
  const auto skipped = WaitForLog("因为外部设置, 跳过了重启前截图.", 30s, landscape);
  ASSERT_NE(skipped, std::string::npos) << Log();
  const auto relaunched = WaitForLog("Kelvane, 启动!", 30s, skipped);
  ASSERT_NE(relaunched, std::string::npos) << Log();
  // The capture that met the landscape frame goes on, and so does the run.
  const auto identified = WaitForLog("状态机检查中...(第1次)", 120s, relaunched);
  ASSERT_NE(identified, std::string::npos) << Log();
  ASSERT_NE(WaitForLog("当前状态", 120s, identified), std::string::npos) << Log();
  EXPECT_EQ(program_.state(), QProcess::Running);
  // Nothing ended the run: no line of the worker's top level.
  EXPECT_EQ(Log().find("] - 错误: "), std::string::npos) << Log();
}

}  // namespace

int main(int argc, char** argv) {
  g_isolated = EnterLoopbackOnlyNamespace();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
