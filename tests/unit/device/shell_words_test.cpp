// Command texts for both platforms, and that settings text stays inert in them.
#include "device/shell_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/emulator_control.h"
#include "tests/kit/log_capture.h"
#include "tests/unit/device/pause_log.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Inside double quotes sh still gives meaning to the quote, dollar, backtick and backslash, so
// each of these gets a backslash in front.
TEST(ShellWords, PosixQuotingEscapesEverythingShExpands) {
  EXPECT_EQ(QuotePosix("/opt/emu/HD-Adb.exe"), "\"/opt/emu/HD-Adb.exe\"");
  EXPECT_EQ(QuotePosix("a\"b$c`d\\e"), "\"a\\\"b\\$c\\`d\\\\e\"");
}

// These texts are refused rather than escaped: a quote would end the quoted part and let & start a
// command, and cmd expands %NAME% even inside quotes. Callers must handle the missing result.
TEST(ShellWords, WindowsQuotingRefusesWhatCmdWouldExpand) {
  EXPECT_EQ(QuoteWindows("C:\\Program Files\\Emu\\HD-Adb.exe"), "\"C:\\Program Files\\Emu\\HD-Adb.exe\"");
  for (const char* bad : {"C:\\a\" & calc & \"", "C:\\%COMSPEC%\\adb.exe", "C:\\a\nb"})
    EXPECT_EQ(QuoteWindows(bad), std::nullopt) << bad;
}

// Accepts a whole number or a string of digits from 1 to 65535 and gives it back without leading
// zeros, so "05555" becomes "5555". A sign, a boolean, a fraction type or trailing text yields no
// port, which keeps "5555;id" out of a command line.
TEST(ShellWords, PortTextTable) {
  using J = nlohmann::ordered_json;
  const std::pair<J, std::optional<std::string>> cases[] = {
      {J(5555), "5555"},          {J("16384"), "16384"},
      {J("05555"), "5555"},       {J(1), "1"},
      {J(65535), "65535"},        {J(65536), std::nullopt},
      {J(0), std::nullopt},       {J("5555;id"), std::nullopt},
      {J("+5555"), std::nullopt}, {J(true), std::nullopt},
      {J(5555.0), std::nullopt}};
  for (const auto& [port, text] : cases) EXPECT_EQ(AdbPortText(port), text) << port.dump();
}

TEST(ShellWords, ShellInvocationsOfBothSystems) {
  const ShellInvocation cmd = WindowsShellInvocation("\"C:\\Emu\\HD-Adb.exe\" devices");
  EXPECT_EQ(cmd.program, "cmd.exe");
  EXPECT_TRUE(cmd.arguments.empty());
  // With /s, cmd strips the first and last quote of the command, so the added outer pair is used
  // up and the quotes around the program survive.
  EXPECT_EQ(cmd.native_arguments, "/d /s /c \"\"C:\\Emu\\HD-Adb.exe\" devices\"");
  const ShellInvocation sh = PosixShellInvocation("\"/x/adb\" devices");
  EXPECT_EQ(sh.program, "/bin/sh");
  EXPECT_THAT(sh.arguments, ElementsAre("-c", "\"/x/adb\" devices"));
}

class SystemShell : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnell-shell-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SystemShell, QuotedSettingsTextCannotRunACommand) {
  const fs::path marker = folder_ / "marker";
  // Tries command substitution in both forms, then a closing quote followed by a command. Any one
  // of them taking effect would create the marker.
  const std::string hostile =
      "x$(touch " + marker.string() + ")`touch " + marker.string() + "`\";touch " + marker.string() + ";\"";
  const CommandResult r = CMDLine("echo " + QuotePosix(hostile));
  EXPECT_EQ(r.returncode, 0);
  // The text must also come back unchanged, so quoting may not drop or alter characters.
  EXPECT_EQ(r.stdout_text, hostile + "\n");
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(SystemShell, CommandLineOutputIsDecodedLeniently) {
  LogCapture log;
  // Bytes 377 and 300 (octal) are not valid UTF-8 here; each turns into U+FFFD, written EF BF BD
  // below. A nonzero exit is returned as a code, not thrown.
  const CommandResult r = CMDLine("printf 'ok \\377\\n'; printf 'bad \\300' >&2; exit 3");
  EXPECT_EQ(r.returncode, 3);
  EXPECT_EQ(r.stdout_text, "ok \xEF\xBF\xBD\n");
  EXPECT_EQ(r.stderr_text, "bad \xEF\xBF\xBD");
  EXPECT_EQ(log.Messages().front(), "cmd line: printf 'ok \\377\\n'; printf 'bad \\300' >&2; exit 3");
}

TEST_F(SystemShell, CommandPastItsLimitIsKilledAndTimesOut) {
  EXPECT_THROW(MakeSystemProcessRunner()->RunShell("sleep 5", std::chrono::milliseconds(200)),
               CommandTimeout);
}

TEST_F(SystemShell, EmulatorStartsDetachedInItsOwnFolder) {
  const fs::path emulator = folder_ / "HD-Player.exe";
  // The script writes to a relative name, so the file appears in the emulator's folder only if
  // that was the working folder.
  std::ofstream(emulator) << "#!/bin/sh\npwd > started\n";
  fs::permissions(emulator, fs::perms::owner_all);
  FarmConfig setting;
  setting.options.emupath = emulator.string();
  auto clock = std::make_shared<PauseLog>();
  LogCapture log;
  StartEmulator(setting, {MakeSystemProcessRunner(), clock, {}});
  // The 15 s wait is recorded by PauseLog, not spent.
  EXPECT_THAT(clock->sleeps, ElementsAre(15));
  EXPECT_THAT(log.Messages(), ElementsAre("启动模拟器: " + emulator.string(), "等待模拟器启动..."));
  // The launch does not wait for the script, so its file is polled for up to about 2 s.
  for (int i = 0; i < 100 && !fs::exists(folder_ / "started"); ++i) usleep(20000);
  std::ifstream started(folder_ / "started");
  std::string where;
  std::getline(started, where);
  EXPECT_EQ(fs::path(where), folder_);
}

TEST_F(SystemShell, EmulatorThatCannotStartIsReported) {
  const fs::path emulator = folder_ / "HD-Player.exe";
  // Created without execute permission, so the launch fails.
  std::ofstream(emulator) << "not executable";
  FarmConfig setting;
  setting.options.emupath = emulator.string();
  auto clock = std::make_shared<PauseLog>();
  LogCapture log;
  StartEmulator(setting, {MakeSystemProcessRunner(), clock, {}});
  // A failed launch must not cost the startup wait.
  EXPECT_TRUE(clock->sleeps.empty());
  ASSERT_EQ(log.Messages().size(), 2u);
  // Checks the prefix alone, leaving the reason after it open.
  EXPECT_EQ(log.Messages()[1].rfind("启动模拟器失败: ", 0), 0u);
}

}  // namespace
