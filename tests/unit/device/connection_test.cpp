// CheckRestartConnectADB's decisions, from canned command results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/retry_pause.h"
#include "device/emulator_control.h"
#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"
#include "tests/unit/device/fake_device.h"
#include "tests/unit/device/fake_process_runner.h"
#include "tests/unit/device/fake_process_table.h"
#include "tests/unit/device/pause_log.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace fs = std::filesystem;

const std::string kAttempt1 = "-----------------------\n开始尝试连接adb. 次数:1/20...";

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder, which
    // TearDown removes whole.
    folder_ = fs::temp_directory_path() / ("tarnell-connect-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Empty files are enough here, because the programs are looked for on disk but run through the
    // fake runner.
    std::ofstream(folder_ / "HD-Player.exe") << "";
    std::ofstream(folder_ / "HD-Adb.exe") << "";
    setting_.options.emupath = (folder_ / "HD-Player.exe").string();
    setting_.options.adbport = 16384;
    env_.runner = runner_;
    env_.clock = clock_;
    // Reads devices_ at the time of the lookup, so a test can change the list after SetUp.
    env_.devices = [this] { return devices_; };
  }
  void TearDown() override { fs::remove_all(folder_); }

  // In quotes, as the commands are built, so that a folder with spaces stays one word.
  std::string Adb() const { return "\"" + (folder_ / "HD-Adb.exe").string() + "\""; }
  std::string Connect() const { return Adb() + " connect 127.0.0.1:16384"; }
  // Leaves out the debug lines, such as the one with the command line, so that tests can list the
  // whole sequence of messages a user sees.
  std::vector<std::string> Info() const {
    std::vector<std::string> lines;
    for (const auto& r : log_.Records())
      if (r.level >= LogLevel::Info) lines.push_back(r.message);
    return lines;
  }

  fs::path folder_;
  FarmConfig setting_;
  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  ConnectionEnv env_;
  std::shared_ptr<PauseLog> clock_ = std::make_shared<PauseLog>();
  // Bound to the clock made on the line above, so clock_ must be declared first and must not be
  // replaced by another object later.
  std::vector<double>& sleeps_ = clock_->sleeps;
  // The first device belongs to another serial, so a lookup that just took the first one would be
  // caught.
  std::vector<std::shared_ptr<DeviceHandle>> devices_{std::make_shared<FakeDevice>("emulator-5554"),
                                                      std::make_shared<FakeDevice>("127.0.0.1:16384")};
  LogCapture log_;
};

const CommandResult kAlready{0, "already connected to 127.0.0.1:16384\n", ""};
const CommandResult kConnected{0, "connected to 127.0.0.1:16384\n", ""};

TEST_F(ConnectionTest, AlreadyConnectedGivesTheDeviceOfThePortAfterOneAttempt) {
  // An answer is found by a part of the command, here the text after adb's path. The server check
  // has no answer set and passes as a running server.
  runner_->Answer("connect 127.0.0.1:16384", kAlready);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  EXPECT_THAT(runner_->commands, ElementsAre(Adb() + " devices", Connect()));
  EXPECT_THAT(sleeps_, IsEmpty());
  EXPECT_THAT(Info(), ElementsAre(kAttempt1, "检查adb服务...", "成功连接到模拟器",
                                  "成功获取设备对象: 127.0.0.1:16384"));
  EXPECT_THAT(log_.Messages(), Contains("cmd line: " + Connect()));
}

TEST_F(ConnectionTest, DaemonNotRunningRestartsTheServerThenConnectsInTheSameAttempt) {
  // The server check is judged by what adb writes on standard error, since the exit status is 0
  // here.
  runner_->Answer(" devices", {0, "", "* daemon not running; starting now at tcp:5037\n"});
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  EXPECT_THAT(runner_->commands,
              ElementsAre(Adb() + " devices", Adb() + " kill-server", Adb() + " start-server", Connect()));
  // The one second is spent on the restart of the server. There is no retry pause, because the
  // connect that follows belongs to the same attempt.
  EXPECT_THAT(sleeps_, ElementsAre(1));
  EXPECT_THAT(Info(), Contains("adb服务未启动!\n启动adb服务..."));
}

struct NotRunningCase {
  const char* name;
  CommandResult refused;
};

class EmulatorNotRunning : public ConnectionTest, public ::testing::WithParamInterface<NotRunningCase> {};

TEST_P(EmulatorNotRunning, StartsTheEmulatorFromItsFolderWaits15sAndConnectsAgain) {
  runner_->Answer("connect 127.0.0.1:16384", GetParam().refused);
  // Answers for the same command are used in the order they were added: the first connect is
  // refused and the second one succeeds.
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  EXPECT_THAT(runner_->launches, ElementsAre(std::pair(setting_.options.emupath, folder_.string())));
  // One server check for two connects shows that the second connect is still part of the first
  // attempt.
  EXPECT_THAT(runner_->commands, ElementsAre(Adb() + " devices", Connect(), Connect()));
  EXPECT_THAT(sleeps_, ElementsAre(15));
  EXPECT_THAT(Info(), ElementsAre(kAttempt1, "检查adb服务...", "模拟器未运行，尝试启动...",
                                  "启动模拟器: " + setting_.options.emupath, "等待模拟器启动...",
                                  "模拟器(应该)启动完毕.", "尝试连接到模拟器...", "成功连接到模拟器",
                                  "成功获取设备对象: 127.0.0.1:16384"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EmulatorNotRunning,
    ::testing::Values(NotRunningCase{"RefusedOnStandardError", {1, "", "error: Connection refused\n"}},
                      NotRunningCase{"CannotConnectOnStandardOutput",
                                     {1, "cannot connect to 127.0.0.1:16384: refused\n", ""}},
                      // adb 29 reports the refusal on standard output and exits 0.
                      NotRunningCase{
                          "RefusedOnStandardOutputExit0",
                          {0, "failed to connect to '127.0.0.1:16384': Connection refused\n", ""}}),
    tarnell::tests::ByCaseName());

TEST_F(ConnectionTest, StillRefusedAfterStartGoesStraightToTheNextAttempt) {
  const CommandResult refused{0, "failed to connect to '127.0.0.1:16384': Connection refused\n", ""};
  // Attempt 1 uses two refusals, before and after the emulator is started, and attempt 2 uses the
  // third. The fourth connect, after the second start, succeeds.
  for (int i = 0; i < 3; ++i) runner_->Answer("connect 127.0.0.1:16384", refused);
  runner_->Answer("connect 127.0.0.1:16384", kAlready);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  // 15 s for each start with one retry pause between them. The two waits of 2 s around ending
  // processes are missing, so a refusal does not lead to a kill.
  EXPECT_THAT(sleeps_, ElementsAre(15, kFirstRetryPause, 15));
  EXPECT_THAT(Info(), Contains("无法连接. 检查adb端口."));
  EXPECT_THAT(Info(), Contains("-----------------------\n开始尝试连接adb. 次数:2/20..."));
}

TEST_F(ConnectionTest, OtherFailureEndsOnlyOurEmulatorAndAdbBetweenTwoWaits) {
  const fs::path other = folder_ / "other";
  auto table = std::make_shared<FakeProcessTable>(std::vector<ProcessInfo>{
      {11, (folder_ / "HD-Player.exe").string()},
      {12, (other / "HD-Player.exe").string()},
      {13, (folder_ / "HD-Adb.exe").string()},
      {14, (other / "HD-Adb.exe").string()},
      {15, "/usr/bin/adb"},
  });
  env_.processes = table;
  runner_->Answer("connect 127.0.0.1:16384", {1, "", "  error: protocol fault (no status)\n"});
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  // Processes are matched by their full path. Numbers 12 and 14 have the same file names in
  // another folder and 15 is the system's own adb, so they may belong to someone else and must
  // live on.
  EXPECT_THAT(table->killed, ElementsAre(11, 13));
  // The second attempt starts over with the server check, unlike the second connect after an
  // emulator start.
  EXPECT_THAT(runner_->commands, ElementsAre(Adb() + " devices", Connect(), Adb() + " devices", Connect()));
  // One wait on each side of ending the processes, then the pause before attempt 2.
  EXPECT_THAT(sleeps_, ElementsAre(2, 2, kFirstRetryPause));
  EXPECT_THAT(Info(), Contains("连接失败: error: protocol fault (no status)"));
  EXPECT_THAT(Info(), Contains("正在检查并关闭已运行的模拟器实例HD-Player.exe..."));
  EXPECT_THAT(Info(), Contains("已尝试终止模拟器进程: HD-Player.exe"));
}

TEST_F(ConnectionTest, RefusedPortOfARunningEmulatorIsNamedOncePerRunAndTheEmulatorNotStartedAgain) {
  env_.processes = std::make_shared<FakeProcessTable>(
      std::vector<ProcessInfo>{{21, (folder_ / "HD-Player.exe").string()}});
  int asked = 0;
  // Counts its calls, so the test can tell that the ports are looked for once and not at each
  // refusal.
  env_.answering_ports = [&asked] {
    ++asked;
    return std::vector<std::uint16_t>{16416, 5555};
  };
  const std::string named = "模拟器" + setting_.options.emupath +
                            "正在运行, 但端口16384没有应答, 请检查adb端口设置. 有应答的端口: 16416, 5555";
  // Two calls of 20 attempts with one connect each. A running emulator is not started, so an
  // attempt has no second connect.
  for (int i = 0; i < 40; ++i) runner_->Answer("connect 127.0.0.1:16384", {0, "", "Connection refused\n"});
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_THAT(runner_->launches, IsEmpty());
  const std::vector<std::string> info = Info();
  // The flag that the message was given is shared through env_, so it outlasts the first call and
  // keeps the second one quiet as well.
  EXPECT_EQ(std::count(info.begin(), info.end(), named), 1) << ::testing::PrintToString(info);
  EXPECT_EQ(std::count(info.begin(), info.end(), "无法连接. 检查adb端口."), 40);
  EXPECT_THAT(info, Not(Contains("模拟器未运行，尝试启动...")));
  EXPECT_EQ(asked, 1);

  // Another run names it again; a stopped emulator is started as before.
  ConnectionEnv next_run = env_;
  // The copied environment still shares the old flag. A new one is what makes this a separate run.
  next_run.wrong_port_named = std::make_shared<bool>(false);
  runner_->Answer("connect 127.0.0.1:16384", {0, "", "Connection refused\n"});
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  // With no process listed the emulator counts as stopped, so the refusal leads to a start and the
  // second connect succeeds.
  next_run.processes = std::make_shared<FakeProcessTable>();
  EXPECT_EQ(CheckRestartConnectADB(setting_, next_run), devices_[1]);
  EXPECT_THAT(runner_->launches, ElementsAre(std::pair(setting_.options.emupath, folder_.string())));
}

TEST_F(ConnectionTest, TwentyFailedAttemptsGiveAbsent) {
  for (int i = 0; i < 20; ++i) runner_->Answer("connect 127.0.0.1:16384", {1, "", "error: no route\n"});
  // A connect in a 21st attempt would succeed, so the null result shows that the attempts end at
  // 20.
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  // Each attempt's two waits around the kill sequence, and growing pauses between attempts.
  std::vector<double> expected{2, 2};
  // The pauses before attempts 2 to 5 double each time, and each is followed by that attempt's own
  // two waits.
  for (double pause : {0.5, 1.0, 2.0, 4.0}) expected.insert(expected.end(), {pause, 2, 2});
  // From attempt 6 on the pause stays at its upper limit. With the first attempt's two waits and
  // the four groups above, this makes 2 + 12 + 45 = 59 waits.
  for (int n = 6; n <= 20; ++n) expected.insert(expected.end(), {kLongestRetryPause, 2, 2});
  EXPECT_EQ(sleeps_, expected);
  EXPECT_THAT(Info(), Contains("-----------------------\n开始尝试连接adb. 次数:20/20..."));
  // The last message follows attempt 20 directly: no further pause is made once no attempt is
  // left.
  EXPECT_EQ(Info().back(), "达到最大重试次数，连接失败");
  EXPECT_THAT(Info(), Not(Contains(HasSubstr("次数:21/20"))));
}

TEST_F(ConnectionTest, AStopAskedDuringAnAttemptEndsTheAttemptsThere) {
  for (int i = 0; i < 20; ++i) runner_->Answer("connect 127.0.0.1:16384", {1, "", "error: no route\n"});
  setting_.run.forcestoping = std::make_shared<StopEvent>();
  // The stop comes in during the first wait of attempt 1, while its failure is being handled. It
  // is noticed before attempt 2 is announced, so the other 19 answers are left unused.
  clock_->on_sleep = [this] { setting_.run.forcestoping->Set(); };
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_THAT(Info(), Not(Contains(HasSubstr("次数:2/20"))));
  EXPECT_EQ(Info().back(), "收到停止请求, 不再重连ADB.");
}

TEST_F(ConnectionTest, ServerCheckTimeOutGivesAbsentAtOnce) {
  // A server check that times out ends the whole call with no connect and no retry, while a
  // connect that times out is retried like any other failure.
  runner_->TimeOut(" devices");
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_THAT(runner_->commands, ElementsAre(Adb() + " devices"));
  EXPECT_THAT(log_.Messages(), Contains(HasSubstr("检查ADB服务时出错: Command '")));
}

TEST_F(ConnectionTest, ConnectTimeOutCountsAsAConnectFailure) {
  runner_->TimeOut("connect 127.0.0.1:16384");
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  // The same waits as after a protocol fault: a timed-out connect also has the emulator and adb
  // ended before the next attempt.
  EXPECT_THAT(sleeps_, ElementsAre(2, 2, kFirstRetryPause));
}

TEST_F(ConnectionTest, DeviceLookupWithoutTheSerialGivesAbsentSilently) {
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  // The second serial begins with the wanted one and has a further digit. The serials must match
  // as a whole, or port 163840 would pass for 16384.
  devices_ = {std::make_shared<FakeDevice>("emulator-5554"),
              std::make_shared<FakeDevice>("127.0.0.1:163840")};
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_EQ(Info().back(), "成功连接到模拟器");
}

TEST_F(ConnectionTest, DeviceLookupFailureIsLoggedAndGivesAbsent) {
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  // Thrown after a successful connect. The exception is caught and logged and does not reach the
  // caller, who gets null.
  env_.devices = []() -> std::vector<std::shared_ptr<DeviceHandle>> { throw std::runtime_error("boom"); };
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr);
  EXPECT_EQ(Info().back(), "获取ADB设备时出错: boom");
}

TEST_F(ConnectionTest, PortGivenAsTextIsUsedAsItsDecimalValue) {
  // The setting is a JSON value and may hold text or a number. Text of plain digits gives the same
  // command and the same serial as the number would.
  setting_.options.adbport = "5555";
  runner_->Answer("connect 127.0.0.1:5555", {0, "already connected to 127.0.0.1:5555", ""});
  devices_.push_back(std::make_shared<FakeDevice>("127.0.0.1:5555"));
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[2]);
}

TEST_F(ConnectionTest, BadPortRunsNothingAndGivesAbsent) {
  // Text must be digits from end to end, so a leading space or anything after the number is
  // refused, and a number must be whole and between 1 and 65535. The check matters because the
  // port becomes part of a command line.
  for (const nlohmann::ordered_json& port :
       {nlohmann::ordered_json("5555 & calc"), nlohmann::ordered_json("0"), nlohmann::ordered_json(70000),
        nlohmann::ordered_json(-1), nlohmann::ordered_json(5555.5), nlohmann::ordered_json(""),
        nlohmann::ordered_json(" 5555"), nlohmann::ordered_json(nullptr)}) {
    setting_.options.adbport = port;
    EXPECT_EQ(CheckRestartConnectADB(setting_, env_), nullptr) << port.dump();
    // The message shows the value as JSON, so text appears in quotes and "0" can be told from 0.
    EXPECT_EQ(log_.Messages().back(), "ADB端口无效: " + port.dump());
  }
  // Checked once after the loop, so it covers all the values: not even the server check was run.
  EXPECT_THAT(runner_->commands, IsEmpty());
}

TEST_F(ConnectionTest, MissingAdbOnlyLooksTheDeviceUp) {
  fs::remove(folder_ / "HD-Adb.exe");
  // Without adb there is nothing to run, but the device may be connected already, so the lookup
  // still takes place and can succeed.
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  EXPECT_THAT(runner_->commands, IsEmpty());
  EXPECT_EQ(Info().front(), "adb程序序不存在: " + (folder_ / "HD-Adb.exe").string());
}

TEST_F(ConnectionTest, MissingEmulatorIsReportedAndTheAttemptGoesOn) {
  // The adb path is still found, because it is derived from the emulator's file name and just adb
  // itself has to exist.
  fs::remove(folder_ / "HD-Player.exe");
  runner_->Answer("connect 127.0.0.1:16384", {1, "", "Connection refused"});
  runner_->Answer("connect 127.0.0.1:16384", kConnected);
  EXPECT_EQ(CheckRestartConnectADB(setting_, env_), devices_[1]);
  EXPECT_THAT(runner_->launches, IsEmpty());
  EXPECT_THAT(Info(), Contains("模拟器启动程序不存在: " + setting_.options.emupath));
  // No 15 s wait, since nothing was started, and no retry pause either, so the second connect came
  // in the same attempt.
  EXPECT_THAT(sleeps_, IsEmpty());
}

TEST(GetADBPath, DerivesTheAdbBesideEachEmulatorFamily) {
  const fs::path folder = fs::temp_directory_path() / ("tarnell-adbpath-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::pair<const char*, const char*> cases[] = {
      {"HD-Player.exe", "HD-Adb.exe"}, {"MuMuPlayer.exe", "adb.exe"}, {"MuMuNxDevice.exe", "adb.exe"}};
  for (const auto& [emulator, adb] : cases) {
    FarmConfig setting;
    setting.options.emupath = (folder / emulator).string();
    // Asked before the file is made: a known emulator name alone is not enough, the adb beside it
    // must exist.
    EXPECT_EQ(GetADBPath(setting), std::nullopt) << emulator;
    std::ofstream(folder / adb) << "";
    EXPECT_EQ(GetADBPath(setting), (folder / adb).string()) << emulator;
    // Two of the emulators use adb.exe, so a file left over from one would spoil the check for no
    // result in the next.
    fs::remove(folder / adb);
  }
  fs::remove_all(folder);
}

}  // namespace
