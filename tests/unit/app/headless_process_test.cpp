// The built program, started headless in a temporary working folder. It runs
// in network and process namespaces of its own, so its update check cannot
// leave the machine and its connection recovery cannot end processes of
// other tests; where namespaces are not allowed the tests are skipped.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>
#include <filesystem>

#include "common/settings_file.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/app/controller_fixture.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::app;
using namespace tarnell::tests;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
const QStringList kIsolation = {"--user", "--map-root-user", "--net",       "--pid",
                                "--fork", "--kill-child",    "--mount-proc"};

bool CanIsolateNetwork() {
  QProcess probe;
  probe.start("unshare", kIsolation + QStringList{"true"});
  return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

class HeadlessProcess : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanIsolateNetwork()) GTEST_SKIP() << "unshare cannot make a network namespace here";
    program_.setWorkingDirectory(QString::fromStdString(folder_.path().string()));
  }
  void TearDown() override {
    if (program_.state() == QProcess::NotRunning) return;
    // The program is the first process of its namespace, which ignores SIGTERM.
    ::kill(ProgramPid(), SIGKILL);
    program_.waitForFinished(10000);
  }
  // The program itself: the one child of unshare (or unshare, whose end takes it along).
  pid_t ProgramPid() const {
    const auto launcher = static_cast<pid_t>(program_.processId());
    const std::string children = ReadFileText(fmt::format("/proc/{0}/task/{0}/children", launcher));
    return children.empty() ? launcher : static_cast<pid_t>(std::stol(children));
  }
  void Start(const QStringList& arguments) {
    program_.start("unshare", kIsolation + QStringList{TARNELL_PROGRAM} + arguments);
    ASSERT_TRUE(program_.waitForStarted(10000));
  }
  // The one dated log file of this start, once it exists.
  std::optional<fs::path> LogFile() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "logs", ec))
      if (entry.path().filename().string().starts_with("log_")) return entry.path();
    return std::nullopt;
  }
  std::string LogText() const {
    const auto file = LogFile();
    return file ? ReadFileText(*file) : "";
  }

  TempFolder folder_;
  QProcess program_;
};
}  // namespace

TEST_F(HeadlessProcess, LogsTheBannerAndTheStartAndKeepsRunning) {
  WriteFileText(
      folder_ / "my config.json",
      ConfigFileText(FullSettings({{"_FARMTARGET_TEXT", "水路"}, {"_FARMTARGET", "no_such_quest"}})));
  // A log older than three days goes at start; a fresh one stays.
  fs::create_directories(folder_ / "logs");
  WriteFileText(folder_ / "logs/old.txt", "x");
  fs::last_write_time(folder_ / "logs/old.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 4));
  WriteFileText(folder_ / "logs/recent.txt", "x");

  Start({"-headless", "-config", "my config.json"});
  ASSERT_TRUE(ProcessEventsUntil([&] { return LogText().find("启动任务\"水路\"...") != std::string::npos; },
                                 std::chrono::seconds(20)))
      << LogText();

  const std::string log = LogText();
  EXPECT_NE(log.find(" - INFO - [app_controller:HeadlessActive:"), std::string::npos) << log;
  EXPECT_NE(log.find("] - Tarnell 迷宫自动刷怪 v1.7.13 by Tarnell开发组\n"), std::string::npos) << log;
  EXPECT_LT(log.find("Tarnell 迷宫自动刷怪"), log.find("启动任务\"水路\"..."));
  EXPECT_TRUE(LogFile()->filename().string().ends_with(".txt"));
  EXPECT_EQ(LogFile()->filename().string().size(), std::string("log_261215-190259.txt").size());
  EXPECT_FALSE(fs::exists(folder_ / "logs/old.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "logs/recent.txt"));

  // The run ends (its quest does not exist); the program stays up.
  EXPECT_FALSE(program_.waitForFinished(1500));
  EXPECT_EQ(program_.state(), QProcess::Running);
  const std::string console = program_.readAllStandardOutput().toStdString();
  EXPECT_NE(console.find(" - INFO - Tarnell 迷宫自动刷怪 v1.7.13"), std::string::npos) << console;
  EXPECT_EQ(console.find(" - DEBUG - "), std::string::npos) << console;
}

TEST_F(HeadlessProcess, ABadSettingsFileEndsTheProgramWithTheReason) {
  Json partial = FullSettings();
  partial.erase("_KARMAADJUST");
  const struct {
    std::optional<std::string> file_text;  // absent: no file
    std::string reason;
  } cases[] = {
      {std::nullopt, "无头模式无法启动: 配置文件config.json不存在"},
      {"{not json", "无头模式无法启动: 配置文件config.json缺少以下键: _FARMTARGET_TEXT, _FARMTARGET"},
      {partial.dump(), "无头模式无法启动: 配置文件config.json缺少以下键: _KARMAADJUST"},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_ / "logs");
    fs::remove(folder_ / "config.json");
    if (c.file_text) WriteFileText(folder_ / "config.json", *c.file_text);

    Start({"--headless"});
    ASSERT_TRUE(program_.waitForFinished(20000)) << c.reason;
    EXPECT_NE(program_.exitCode(), 0) << c.reason;
    const std::string console = program_.readAllStandardOutput().toStdString();
    EXPECT_NE(console.find(" - ERROR - " + c.reason), std::string::npos) << console;
    EXPECT_NE(LogText().find("] - " + c.reason), std::string::npos) << LogText();
  }
}

TEST_F(HeadlessProcess, AnUnknownOptionGivesTheUsageAndAFailingStatus) {
  Start({"--farm"});
  ASSERT_TRUE(program_.waitForFinished(20000));
  EXPECT_NE(program_.exitCode(), 0);
  EXPECT_NE(program_.readAllStandardError().toStdString().find("Usage: tarnell"), std::string::npos);
}

// Offline, the release check is one INFO line; switched off, there is none.
TEST_F(HeadlessProcess, AnOfflineStartLogsNoErrorAndTheSwitchSkipsTheCheck) {
  WriteFileText(folder_ / "config.json", ConfigFileText(FullSettings({{"_FARMTARGET", "no_such_quest"}})));
  for (const bool switched_off : {false, true}) {
    SCOPED_TRACE(switched_off ? "--no-update-check" : "checking");
    fs::remove_all(folder_ / "logs");
    Start(switched_off ? QStringList{"--headless", "--no-update-check"} : QStringList{"--headless"});
    ASSERT_TRUE(ProcessEventsUntil([&] { return LogText().find("启动任务") != std::string::npos; },
                                   std::chrono::seconds(20)));
    if (!switched_off) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return LogText().find("无法检查更新: ") != std::string::npos; },
                                     std::chrono::seconds(20)))
          << LogText();
      EXPECT_NE(LogText().find(" - INFO - [auto_updater:check_for_updates:"), std::string::npos) << LogText();
    } else {
      EXPECT_FALSE(program_.waitForFinished(3000));
      EXPECT_EQ(LogText().find("检查更新"), std::string::npos) << LogText();
    }
    EXPECT_EQ(LogText().find("检查更新失败"), std::string::npos) << LogText();
    ::kill(ProgramPid(), SIGKILL);
    program_.waitForFinished(10000);
  }
}
