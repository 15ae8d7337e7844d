// The built program, started headless in a temporary working folder. It runs
// in network and process namespaces of its own, so its update check cannot
// leave the machine and its connection recovery cannot end processes of
// other tests; where namespaces are not allowed the tests are skipped.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/settings_file.h"
#include "tests/support/program_copy.h"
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
  void Start(const QStringList& arguments, const QString& program = TARNELL_PROGRAM) {
    program_.start("unshare", kIsolation + QStringList{program} + arguments);
    ASSERT_TRUE(program_.waitForStarted(10000));
  }
  // A stand-in emulator folder (the program and its adb, both empty) and a
  // config.json of every key that farms the given settings with it.
  void WriteEmulatorAndSettings(nlohmann::ordered_json settings) {
    fs::create_directories(folder_ / "emulator");
    for (const char* file : {"MuMuPlayer.exe", "adb.exe"}) WriteFileText(folder_ / "emulator" / file, "");
    settings["_EMUPATH"] = (folder_ / "emulator" / "MuMuPlayer.exe").string();
    WriteFileText(folder_ / "config.json", ConfigFileText(FullSettings(settings)));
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

TEST_F(HeadlessProcess, LogsTheBannerAndEndsWhenTheTargetIsNotInTheCatalogue) {
  WriteFileText(
      folder_ / "my config.json",
      ConfigFileText(FullSettings({{"_FARMTARGET_TEXT", "水路"}, {"_FARMTARGET", "no_such_quest"}})));
  // A log older than three days goes at start; a fresh one and the user's own notes stay.
  fs::create_directories(folder_ / "logs");
  for (const char* name : {"logs/log_200101-000000.txt", "logs/my_notes.txt"}) {
    WriteFileText(folder_ / name, "x");
    fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 4));
  }
  WriteFileText(folder_ / "logs/recent.txt", "x");

  Start({"-headless", "-config", "my config.json"});
  // The checks before the run end the start, as a bad settings file does.
  ASSERT_TRUE(program_.waitForFinished(20000)) << LogText();
  EXPECT_NE(program_.exitCode(), 0);
  const std::string not_listed = "任务目录中没有目标\"水路\"(no_such_quest)";

  const std::string log = LogText();
  EXPECT_NE(log.find(" - INFO - [app_controller:HeadlessActive:"), std::string::npos) << log;
  EXPECT_NE(log.find("] - Tarnell 迷宫自动刷怪 v1.7.13 by Tarnell开发组\n"), std::string::npos) << log;
  EXPECT_LT(log.find("Tarnell 迷宫自动刷怪"), log.find(not_listed));
  EXPECT_EQ(log.find("启动任务"), std::string::npos) << log;
  EXPECT_TRUE(LogFile()->filename().string().ends_with(".txt"));
  EXPECT_EQ(LogFile()->filename().string().size(), std::string("log_261215-190259.txt").size());
  EXPECT_FALSE(fs::exists(folder_ / "logs/log_200101-000000.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "logs/my_notes.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "logs/recent.txt"));

  const std::string console = program_.readAllStandardOutput().toStdString();
  EXPECT_NE(console.find(" - INFO - Tarnell 迷宫自动刷怪 v1.7.13"), std::string::npos) << console;
  EXPECT_NE(console.find(" - ERROR - " + not_listed), std::string::npos) << console;
  EXPECT_EQ(console.find(" - DEBUG - "), std::string::npos) << console;
}

TEST_F(HeadlessProcess, AnEmptyEmulatorPathEndsTheStartWithOneLine) {
  WriteFileText(folder_ / "config.json",
                ConfigFileText(FullSettings({{"_FARMTARGET", "mossyCellar"}, {"_EMUPATH", ""}})));
  Start({"--headless"});
  ASSERT_TRUE(program_.waitForFinished(20000)) << LogText();
  EXPECT_NE(program_.exitCode(), 0);

  const std::string log = LogText();
  const std::string line =
      "未设置模拟器: 请在面板中点击\"修改\"(无头模式: 配置文件的_EMUPATH), 选择模拟器的执行文件";
  const auto at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
  // The banner, that line and the end of the start.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_NE(log.find("] - 无头模式无法启动: 启动前检查未通过 (原因见上)\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("启动任务"), std::string::npos) << log;
}

TEST_F(HeadlessProcess, AMissingInnTemplateEndsTheStartBeforeTheEmulatorIsReached) {
  const ProgramCopy copy(TARNELL_PROGRAM);
  fs::remove(copy.images() / "Inn.png");
  WriteEmulatorAndSettings({{"_FARMTARGET", "mossyCellar"}});
  Start({"--headless"}, QString::fromStdString(copy.program().string()));
  ASSERT_TRUE(program_.waitForFinished(20000)) << LogText();
  EXPECT_NE(program_.exitCode(), 0);

  const std::string log = LogText();
  EXPECT_NE(log.find("] - 缺少运行必需的模板(或无法读取): Inn. 请用模板工具"), std::string::npos) << log;
  // Nothing went to the emulator: no connection, no tap.
  for (const char* never : {"启动任务", "开始尝试连接adb", "按了"})
    EXPECT_EQ(log.find(never), std::string::npos) << never;
}

TEST_F(HeadlessProcess, ABadSettingsFileEndsTheProgramWithTheReason) {
  Json partial = FullSettings();
  partial.erase("_KARMAADJUST");
  const struct {
    std::optional<std::string> file_text;  // absent: no file
    std::string reason;
  } cases[] = {
      {std::nullopt, "无头模式无法启动: 配置文件config.json不存在"},
      {"{not json", "无头模式无法启动: 无法解析 config.json: 第1行第3列不是有效的JSON"},
      {"[1,2]", "无头模式无法启动: 配置文件config.json不是JSON对象"},
      // Deep enough to overrun the stack of any recursion over it.
      {"{\"_ADBPORT\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "无头模式无法启动: 无法解析 config.json: 嵌套超过64层"},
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

// The catalogue beside the program is checked before the start; what cannot
// be farmed ends the start with a line naming the quest and the member, or the file.
TEST_F(HeadlessProcess, ACatalogueThatCannotBeFarmedEndsTheStartWithWhatIsWrong) {
  const struct {
    std::optional<std::string> catalogue;  // absent: no file
    std::string line;
  } cases[] = {
      {R"({"q": {"questName": "Q", "_TYPE": "dungeon", "_EOT": []}})",
       "任务'q'的成员'_TARGETINFOLIST'有误: 地下城任务没有目标: 请修正任务目录"},
      {R"({"q": {"questName": "Q", "_EOT": [["press", "a", "input swipe 1 2 3 4; reboot", 1]]}})",
       "任务'q'的成员'_EOT'有误: 不允许的设备命令\"input swipe 1 2 3 4; reboot\""},
      {R"({"q": {"questName": "Q", "extraConfig": {"_EMUPATH": "/bin/sh"}}})",
       "任务'q'的成员'extraConfig'有误: 任务不能设置'_EMUPATH': 请修正任务目录"},
      {std::nullopt, "任务目录resources/quest/quest.json无法读取: 请重新安装程序"},
  };
  for (const auto& c : cases) {
    const ProgramCopy copy(TARNELL_PROGRAM);
    if (c.catalogue)
      WriteFileText(copy.catalogue(), *c.catalogue);
    else
      fs::remove(copy.catalogue());
    fs::remove_all(folder_ / "logs");
    WriteEmulatorAndSettings({{"_FARMTARGET_TEXT", "Q"}, {"_FARMTARGET", "q"}});
    Start({"--headless"}, QString::fromStdString(copy.program().string()));
    ASSERT_TRUE(program_.waitForFinished(20000)) << LogText();
    EXPECT_NE(program_.exitCode(), 0);
    EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("开始尝试连接adb"), std::string::npos) << LogText();
    TearDown();
  }
}

TEST_F(HeadlessProcess, AnUnknownOptionGivesTheUsageAndAFailingStatus) {
  Start({"--farm"});
  ASSERT_TRUE(program_.waitForFinished(20000));
  EXPECT_NE(program_.exitCode(), 0);
  EXPECT_NE(program_.readAllStandardError().toStdString().find("Usage: tarnell"), std::string::npos);
}

// No namespace is needed: the program ends before its update check or any
// device contact. Root may write anywhere, so then it runs as nobody.
TEST(HeadlessReadOnlyFolder, SaysTheFolderCannotBeWrittenNotThatAFileIsMissing) {
  if (geteuid() == 0 && QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                      "test", "-x", TARNELL_PROGRAM}) != 0)
    GTEST_SKIP() << "nobody cannot reach the program in this build folder";
  TempFolder folder;
  WriteFileText(folder / "config.json", "{}");
  const fs::perms read_and_search = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder.path(), read_and_search, fs::perm_options::replace);
  QProcess program;
  program.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  const QStringList arguments = {"--headless", "--config", "config.json"};
  if (geteuid() == 0)
    program.start(
        "setpriv",
        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", TARNELL_PROGRAM} + arguments);
  else
    program.start(TARNELL_PROGRAM, arguments);
  ASSERT_TRUE(program.waitForFinished(20000));
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);

  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_NE(errors.find("无法创建日志文件夹 logs: Permission denied"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("No such file or directory"), std::string::npos) << errors;
  EXPECT_NE(program.exitCode(), 0);
}

// Offline, the release check is one INFO line; switched off, there is none.
TEST_F(HeadlessProcess, AnOfflineStartLogsNoErrorAndTheSwitchSkipsTheCheck) {
  // A start that passes its checks, on an emulator that never answers.
  WriteEmulatorAndSettings({{"_FARMTARGET", "mossyCellar"}});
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
